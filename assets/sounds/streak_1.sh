# Lines cleared: a quick rising chime, C6 E6 G6 C7, each a sine with its octave.
source "$(dirname "$0")/lib.sh"
notes=(15 19 22 27)
delays=(0 0.055 0.11 0.165)
parts=()
for i in 0 1 2 3; do
    p=${notes[i]}
    chord "$SCRATCH/n$i.wav" 0.55 sine "$p" "$((p + 12))" -- fade q 0.002 0.55 0.5 pad "${delays[i]}" 0
    parts+=("$SCRATCH/n$i.wav")
done
sx -m "${parts[@]}" "$SCRATCH/mix.wav"
sx "$SCRATCH/mix.wav" "$SCRATCH/wet.wav" pad 0 0.35 reverb 35 50 60
finish "$SCRATCH/wet.wav" "$1" -3
