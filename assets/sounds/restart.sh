# A game starts: a short rising sweep into a two-note chime, G5 then C6.
source "$(dirname "$0")/lib.sh"
gen "$SCRATCH/sweep.wav" 0.22 sine 300-1100 -- fade q 0.02 0.22 0.08 gain -6
chord "$SCRATCH/a.wav" 0.3 sine 10 22 -- fade q 0.002 0.3 0.25 pad 0.18 0
chord "$SCRATCH/b.wav" 0.5 sine 15 27 -- fade q 0.002 0.5 0.45 pad 0.3 0
sx -m "$SCRATCH/sweep.wav" "$SCRATCH/a.wav" "$SCRATCH/b.wav" "$SCRATCH/mix.wav"
sx "$SCRATCH/mix.wav" "$SCRATCH/wet.wav" pad 0 0.35 reverb 30 50 50
finish "$SCRATCH/wet.wav" "$1" -3
