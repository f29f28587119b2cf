# Classic-mode music: an easy-going 32 s loop in C major at 120 bpm (16 bars of 4/4).
# Chords  C G Am F | C G F G | Am F C G | Am F G G, then back to C.
# Tracks: a bell melody, a plucked arpeggio, a soft pad, a round bass and light drums.
source "$(dirname "$0")/lib.sh"
STEP=11025 # an eighth note at 120 bpm
BARS=16
LOOP=$((STEP * 8 * BARS))

bell() { chord "$3" "$2s" sine "$1" "$(($1 + 12))" -- fade q 0.004 "$2s" "$(($2 - 200))s" gain -1; }
arp() { gen "$3" "$2s" pluck "%$1" -- fade q 0.002 "$2s" 0.05 gain -4; }
pad() { chord "$3" "$2s" triangle $1 -- lowpass 1400 fade t 0.3 "$2s" 0.4; }
bass() { chord "$3" "$2s" triangle "$1" "$(($1 + 12))" -- lowpass 500 fade q 0.005 "$2s" 0.08; }

melody=(
    7 = 10 = 15 = = -    5 = 10 = 14 = = -    15 = 12 = 7 = = -    8 = 12 = 15 = 12 =
    10 7 10 = 15 = 10 =  5 = 10 = 14 = = -    12 = 10 = 8 = 7 =    5 = = = - - 2 =
    3 = 7 = 12 = = -     15 = 12 = 8 = = -    7 10 15 = 10 = 7 =   5 = 2 = 5 = 10 =
    7 = 12 = 15 = 12 =   15 = = 12 8 = 3 =    5 = 10 = 14 = 17 =   17 = = = - - - -
)
chords=(C G Am F C G F G Am F C G Am F G G)
declare -A tones=([C]="-9 -5 -2" [G]="-14 -10 -7" [Am]="-12 -9 -5" [F]="-16 -12 -9")
declare -A roots=([C]=-21 [G]=-26 [Am]=-24 [F]=-28)

arp_steps=() pad_parts=() bass_steps=()
for c in "${chords[@]}"; do
    read -r a b t <<<"${tones[$c]}"
    a=$((a + 12)) b=$((b + 12)) t=$((t + 12))
    arp_steps+=("$a" "$b" "$t" "$b" "$a" "$b" "$t" "$b")
    r=${roots[$c]}
    bass_steps+=("$r" = = "$r" "$((r + 7))" = "$r" =)
    pad_parts+=("$(cached "pad_${c}" pad "${tones[$c]}" $((STEP * 8)))")
done

track "$SCRATCH/melody.wav" $STEP bell "${melody[@]}"
track "$SCRATCH/arp.wav" $STEP arp "${arp_steps[@]}"
track "$SCRATCH/bass.wav" $STEP bass "${bass_steps[@]}"
concat "$SCRATCH/pad.wav" "${pad_parts[@]}"
drum_bar "$SCRATCH/bar.wav" $STEP kick hat snare hat kick hat snare kickhat
repeat_file "$SCRATCH/drums.wav" $BARS "$SCRATCH/bar.wav"

sx -m -v 0.3 "$SCRATCH/melody.wav" -v 0.14 "$SCRATCH/arp.wav" -v 0.15 "$SCRATCH/pad.wav" \
    -v 0.24 "$SCRATCH/bass.wav" -v 0.21 "$SCRATCH/drums.wav" "$SCRATCH/mix.wav" gain -n -8 pad 0 1.5 reverb 30 50 60
loop_wrap "$SCRATCH/mix.wav" "$SCRATCH/loop.wav" $LOOP
sx "$SCRATCH/loop.wav" -b 16 "$1" gain -n -2
