# The result score rolls up for one second: twenty quick ticks climbing in pitch.
source "$(dirname "$0")/lib.sh"
parts=()
for i in $(seq 0 19); do
    gen "$SCRATCH/t$i.wav" 0.05 sine "%$((10 + i))" -- fade q 0.001 0.05 0.042 gain "-$(((19 - i) / 4))"
    parts+=("$SCRATCH/t$i.wav")
done
concat "$SCRATCH/run.wav" "${parts[@]}"
finish "$SCRATCH/run.wav" "$1" -6
