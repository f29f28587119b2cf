# New best score in the middle of a game: a bright fanfare run G5 C6 E6 G6 and a held chord
# with a sparkle on top.
source "$(dirname "$0")/lib.sh"
notes=(10 15 19 22)
parts=()
for i in 0 1 2 3; do
    chord "$SCRATCH/r$i.wav" 0.16 sawtooth "${notes[i]}" -- lowpass 3000 fade q 0.003 0.16 0.06 gain -3
    parts+=("$SCRATCH/r$i.wav")
done
chord "$SCRATCH/hold.wav" 0.7 sawtooth 15 19 22 27 -- lowpass 2600 tremolo 6 20 fade q 0.01 0.7 0.45
parts+=("$SCRATCH/hold.wav")
concat "$SCRATCH/run.wav" "${parts[@]}"
chord "$SCRATCH/sparkle.wav" 0.5 sine 34 39 -- tremolo 18 80 fade q 0.01 0.5 0.4 gain -14 pad 0.64 0
sx -m "$SCRATCH/run.wav" "$SCRATCH/sparkle.wav" "$SCRATCH/mix.wav"
sx "$SCRATCH/mix.wav" "$SCRATCH/wet.wav" pad 0 0.35 reverb 40 50 70
finish "$SCRATCH/wet.wav" "$1" -3
