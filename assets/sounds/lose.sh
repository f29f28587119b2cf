# The game is over: four falling muted-brass notes, the last one held with a wobble.
source "$(dirname "$0")/lib.sh"
notes=(-2 -3 -4)
parts=()
for i in 0 1 2; do
    chord "$SCRATCH/n$i.wav" 0.3 square "${notes[i]}" "$((notes[i] - 12))" -- lowpass 900 fade q 0.01 0.3 0.08
    parts+=("$SCRATCH/n$i.wav")
done
chord "$SCRATCH/last.wav" 0.9 square -5 -17 -- lowpass 800 tremolo 5 35 fade q 0.01 0.9 0.6
parts+=("$SCRATCH/last.wav")
concat "$SCRATCH/run.wav" "${parts[@]}"
sx "$SCRATCH/run.wav" "$SCRATCH/wet.wav" pad 0 0.35 reverb 30 50 50
finish "$SCRATCH/wet.wav" "$1" -4
