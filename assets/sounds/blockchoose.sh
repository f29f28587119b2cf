# A piece settles on the board: a soft wooden knock with a light tick on top.
source "$(dirname "$0")/lib.sh"
gen "$SCRATCH/body.wav" 0.14 sine 240-110 -- fade q 0.001 0.14 0.12
gen "$SCRATCH/tone.wav" 0.16 pluck %-9 -- fade q 0.001 0.16 0.12 gain -6
gen "$SCRATCH/tick.wav" 0.025 noise -- lowpass 2500 fade q 0.0005 0.025 0.022 gain -8
sx -m "$SCRATCH/body.wav" "$SCRATCH/tone.wav" "$SCRATCH/tick.wav" "$SCRATCH/mix.wav" lowpass 4500
finish "$SCRATCH/mix.wav" "$1" -3
