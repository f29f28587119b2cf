# Move-mode music: a livelier 30.5 s loop in A minor at 126 bpm (16 bars of 4/4).
# Chords  Am F C G | Am F G G | Dm Am F C | Dm F G G, then back to Am; the last bar climbs
# through G5 and G#5 into the A5 that opens the loop.
# Tracks: a soft square lead, off-beat chord stabs, an octave bass and four-on-the-floor drums.
source "$(dirname "$0")/lib.sh"
STEP=10500 # an eighth note at 126 bpm
BARS=16
LOOP=$((STEP * 8 * BARS))

lead() { chord "$3" "$2s" square "$1" "$(($1 - 12))" -- lowpass 2200 fade q 0.003 "$2s" "$(($2 / 2))s" gain -3; }
stab() { chord "$3" "$2s" sawtooth $1 -- lowpass 1600 fade q 0.002 "$2s" "$(($2 * 3 / 4))s"; }
bass() { chord "$3" "$2s" square "$1" "$(($1 - 12))" -- lowpass 420 fade q 0.004 "$2s" 0.04; }

melody=(
    12 - 10 12 - 7 - 10   12 - 10 8 - 7 - 3     7 - 10 - 15 - 12 10   10 - 7 - 5 - 2 -
    12 - 10 12 - 15 - 12  17 - 15 12 - 8 - 12   14 - 12 10 - 7 - 5    7 = = - 2 - 5 -
    5 - 8 - 12 - 8 5      7 - 12 - 15 - 12 7    8 - 12 - 15 12 - 8    7 - 10 - 15 = - -
    17 - 15 - 12 - 8 -    15 - 12 - 8 - 5 -     14 - 10 - 7 - 2 5     7 = - - 10 = 11 =
)
chords=(Am F C G Am F G G Dm Am F C Dm F G G)
declare -A tones=([Am]="-12 -9 -5" [F]="-16 -12 -9" [C]="-9 -5 -2" [G]="-14 -10 -7" [Dm]="-7 -4 0")
declare -A roots=([Am]=-24 [F]=-28 [C]=-21 [G]=-26 [Dm]=-19)

stab_parts=() bass_steps=()
for c in "${chords[@]}"; do
    stab_note=$(cached "stab_${c}" stab "${tones[$c]}" $STEP)
    rest_note=$(cached "rest_$STEP" silence_file $STEP)
    for k in 0 1 2 3; do stab_parts+=("$rest_note" "$stab_note"); done
    r=${roots[$c]}
    bass_steps+=("$r" "$((r + 12))" "$r" "$((r + 12))" "$r" "$((r + 12))" "$r" "$((r + 12))")
done

track "$SCRATCH/melody.wav" $STEP lead "${melody[@]}"
track "$SCRATCH/bass.wav" $STEP bass "${bass_steps[@]}"
concat "$SCRATCH/stabs.wav" "${stab_parts[@]}"
drum_bar "$SCRATCH/bar.wav" $STEP kick hat snare kickhat kick hat snare hat
drum_bar "$SCRATCH/fill.wav" $STEP kick hat snare kickhat kick snare snare snare
parts=()
for ((b = 1; b <= BARS; b++)); do
    if ((b % 8 == 0)); then parts+=("$SCRATCH/fill.wav"); else parts+=("$SCRATCH/bar.wav"); fi
done
concat "$SCRATCH/drums.wav" "${parts[@]}"

sx -m -v 0.28 "$SCRATCH/melody.wav" -v 0.16 "$SCRATCH/stabs.wav" -v 0.3 "$SCRATCH/bass.wav" \
    -v 0.26 "$SCRATCH/drums.wav" "$SCRATCH/mix.wav" gain -n -8 pad 0 1.5 reverb 20 50 50
loop_wrap "$SCRATCH/mix.wav" "$SCRATCH/loop.wav" $LOOP
sx "$SCRATCH/loop.wav" -b 16 "$1" gain -n -2
