#!/bin/sh
# Checks that the phone library exports every bridge function unmangled and every JNI callback
# of the ad host class, as the Java host and the phone build look them up by name, and that it
# leaves no symbol unresolved (which would make loading it fail on the phone).
#   check_exports.sh LIBRARY
lib=$1
symbols=$(nm -D --defined-only "$lib" | awk '$2 == "T" { print $3 }') || exit 1
missing=0
for name in \
  getDeviceId getIdfa getAppVersionId vibrantion share reportHighScoreToGameCenter showLeaderBoard \
  isLoadingAdReady isBackgroundAdReady isGameOverAdReady isRewardedReady reloadAds showBanner \
  showLoadingAd showGameOverAd showBackgroundAd showRewarded loadingInitAd loadingInitAdNoLoading \
  isAdReady getRateContent rate startLevel failLevel JNI_OnLoad SDL_main \
  Java_com_game_ad_AdSDK_interstitialLoaded Java_com_game_ad_AdSDK_interstitialShowedToJni \
  Java_com_game_ad_AdSDK_interstitialClickedToJni Java_com_game_ad_AdSDK_rewardedShowedToJni \
  Java_com_game_ad_AdSDK_rewardedClickedToJni Java_com_game_ad_AdSDK_rewardedClosed \
  Java_com_game_ad_AdSDK_interstitialClosed
do
  if ! printf '%s\n' "$symbols" | grep -qx "$name"; then
    echo "not exported: $name"
    missing=1
  fi
done
unresolved=$(ldd -r "$lib" 2>&1 | grep "undefined symbol")
if [ -n "$unresolved" ]; then
  printf '%s\n' "$unresolved"
  missing=1
fi
[ $missing -eq 0 ] && echo "all $(printf '%s\n' "$symbols" | wc -l) exports present"
exit $missing
