# Button click: a short rounded pop with a bright edge.
source "$(dirname "$0")/lib.sh"
gen "$SCRATCH/low.wav" 0.07 sine 1300-650 -- fade q 0.002 0.07 0.06
gen "$SCRATCH/high.wav" 0.05 sine 2800-1500 -- fade q 0.001 0.05 0.045 gain -10
sx -m "$SCRATCH/low.wav" "$SCRATCH/high.wav" "$SCRATCH/mix.wav"
finish "$SCRATCH/mix.wav" "$1" -5
