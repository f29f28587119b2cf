# A new record after the game: a brassy C5 E5 G5 call and a long C major chord.
source "$(dirname "$0")/lib.sh"
notes=(3 7 10)
parts=()
for i in 0 1 2; do
    chord "$SCRATCH/n$i.wav" 0.13 sawtooth "${notes[i]}" "$((notes[i] + 12))" -- lowpass 2400 fade q 0.004 0.13 0.04
    parts+=("$SCRATCH/n$i.wav")
done
chord "$SCRATCH/hold.wav" 1.2 sawtooth 3 7 10 15 -- lowpass 2200 tremolo 5 15 fade q 0.02 1.2 0.8
parts+=("$SCRATCH/hold.wav")
concat "$SCRATCH/run.wav" "${parts[@]}"
chord "$SCRATCH/shine.wav" 1.0 sine 27 31 34 -- tremolo 12 60 fade q 0.05 1.0 0.7 gain -16 pad 0.39 0
sx -m "$SCRATCH/run.wav" "$SCRATCH/shine.wav" "$SCRATCH/mix.wav"
sx "$SCRATCH/mix.wav" "$SCRATCH/wet.wav" pad 0 0.35 reverb 45 50 80
finish "$SCRATCH/wet.wav" "$1" -3
