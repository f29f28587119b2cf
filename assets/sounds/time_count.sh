# One tick of the revive countdown: a dry wood-block knock.
source "$(dirname "$0")/lib.sh"
gen "$SCRATCH/a.wav" 0.09 sine 1750 -- fade q 0.001 0.09 0.085
gen "$SCRATCH/b.wav" 0.06 sine 880 -- fade q 0.001 0.06 0.055 gain -4
sx -m "$SCRATCH/a.wav" "$SCRATCH/b.wav" "$SCRATCH/mix.wav"
finish "$SCRATCH/mix.wav" "$1" -4
