# The piece does not fit and slides back: a soft falling "bwop".
source "$(dirname "$0")/lib.sh"
gen "$SCRATCH/a.wav" 0.24 square 480-230 -- lowpass 1100 fade q 0.004 0.24 0.14
gen "$SCRATCH/b.wav" 0.24 sine 240-115 -- fade q 0.004 0.24 0.16
sx -m "$SCRATCH/a.wav" "$SCRATCH/b.wav" "$SCRATCH/mix.wav"
finish "$SCRATCH/mix.wav" "$1" -6
