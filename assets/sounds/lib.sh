# Helpers shared by the sound recipes. Sourced, not run.
#
# A recipe is called as `bash recipe.sh OUT.wav` with SOX (the sox binary) and SCRATCH (a private
# work folder) in the environment. Everything runs sox with -R, so noise and dither are seeded:
# the same recipe always gives the same file.
#
# Pitches are semitones from A4 (440 Hz), as sox writes them: %0 = A4, %3 = C5, %-9 = C4.
# Lengths ending in "s" are sample counts at 44.1 kHz; music segments are built from them so that
# tracks of the same song line up sample for sample.

set -euo pipefail
SOX=${SOX:-sox}
SCRATCH=${SCRATCH:-$(mktemp -d)}
RATE=44100
mkdir -p "$SCRATCH"

# sx ARGS...: sox with seeded randomness, 44.1 kHz, 16-bit, mono.
sx() { "$SOX" -R "$@"; }

# gen OUT LENGTH SYNTH-ARGS... [-- EFFECTS...]: a mono tone from nothing. Every tone starts 6 dB
# down so that filters and reverb have headroom; `finish` normalises at the end.
gen() {
    local out=$1 len=$2
    shift 2
    local args=()
    while [[ $# -gt 0 && $1 != "--" ]]; do
        args+=("$1")
        shift
    done
    [[ $# -gt 0 ]] && shift
    sx -r $RATE -c 1 -n -b 16 "$out" synth "$len" "${args[@]}" gain -6 "$@"
}

# chord OUT LENGTH WAVE PITCH... [-- EFFECTS...]: several voices mixed to mono, 6 dB down.
chord() {
    local out=$1 len=$2 wave=$3
    shift 3
    local voices=() n=0
    while [[ $# -gt 0 && $1 != "--" ]]; do
        voices+=("$wave" "%$1")
        n=$((n + 1))
        shift
    done
    [[ $# -gt 0 ]] && shift
    sx -r $RATE -c $n -n -c 1 -b 16 "$out" synth "$len" "${voices[@]}" remix - gain -6 "$@"
}

# silence OUT SAMPLES
silence() { sx -r $RATE -c 1 -n -b 16 "$1" trim 0 "$2s"; }

# fit IN OUT SAMPLES: pad or cut to exactly SAMPLES, with a 3 ms fade at the end of a cut.
fit() {
    local have
    have=$("$SOX" --i -s "$1")
    if ((have >= $3)); then
        sx "$1" "$2" trim 0 "$3s" fade 0 "$3s" 0.003
    else
        sx "$1" "$2" pad 0 "$(($3 - have))s"
    fi
}

# cached NAME COMMAND...: runs COMMAND with the file name appended unless NAME was made already;
# prints the file name. Music reuses each distinct note.
cached() {
    local file="$SCRATCH/$1.wav"
    shift
    [[ -f $file ]] || "$@" "$file"
    echo "$file"
}

# concat OUT FILE...: one after the other.
concat() {
    local out=$1
    shift
    sx "$@" "$out"
}

# finish IN OUT GAIN_DB: drops the silent tail, normalises to GAIN_DB below full scale and eases the
# last 10 ms, so an effect never ends on a click.
finish() {
    sx "$1" "$SCRATCH/_trimmed.wav" reverse silence 1 0.005 -60d reverse
    sx "$SCRATCH/_trimmed.wav" -b 16 -r $RATE "$2" gain -n "$3" fade 0 -0 0.01
}

# loop_wrap IN OUT SAMPLES: folds whatever rings past SAMPLES (reverb, note tails) back onto the
# start, so the end runs into the beginning, then eases both edges over 4 ms against clicks.
loop_wrap() {
    local in=$1 out=$2 len=$3 have
    have=$("$SOX" --i -s "$in")
    if ((have > len)); then
        sx "$in" "$SCRATCH/_tail.wav" trim "${len}s"
        sx "$in" "$SCRATCH/_body.wav" trim 0 "${len}s"
        sx -m "$SCRATCH/_body.wav" "$SCRATCH/_tail.wav" "$SCRATCH/_wrapped.wav"
        fit "$SCRATCH/_wrapped.wav" "$SCRATCH/_wrapped_fit.wav" "$len"
    else
        fit "$in" "$SCRATCH/_wrapped_fit.wav" "$len"
    fi
    sx "$SCRATCH/_wrapped_fit.wav" "$out" fade q 0.004 "${len}s" 0.004
}

# --- Music ---------------------------------------------------------------------------------------
# A track is a row of tokens, one per step (an eighth note): a pitch starts a note, "=" holds the
# previous one a step longer, "-" is a rest. Each distinct (voice, pitch, length) is made once by
# the voice function `VOICE PITCH SAMPLES OUT` and the notes are joined end to end, so every track
# of a song has exactly steps x STEP samples.

# track OUT STEP VOICE TOKENS...
track() {
    local out=$1 step=$2 voice=$3
    shift 3
    local tokens=("$@") parts=() i=0 n=${#tokens[@]}
    while ((i < n)); do
        local tok=${tokens[i]} len=1
        while ((i + len < n)) && [[ ${tokens[i + len]} == "=" ]]; do len=$((len + 1)); done
        local samples=$((len * step))
        if [[ $tok == "-" || $tok == "=" ]]; then
            parts+=("$(cached "rest_$samples" silence_file "$samples")")
        else
            parts+=("$(cached "${voice}_${tok}_${samples}" "$voice" "$tok" "$samples")")
        fi
        i=$((i + len))
    done
    concat "$out" "${parts[@]}"
}

silence_file() { silence "$2" "$1"; }

# repeat_file OUT TIMES IN
repeat_file() {
    local out=$1 times=$2 in=$3 parts=()
    for ((k = 0; k < times; k++)); do parts+=("$in"); done
    concat "$out" "${parts[@]}"
}

# Drum hits, each cut or padded to one step.
kick() { gen "$SCRATCH/_k.wav" 0.16 sine 160-42 -- fade q 0.002 0.16 0.13 && fit "$SCRATCH/_k.wav" "$2" "$1"; }
hat() { gen "$SCRATCH/_h.wav" 0.045 noise -- highpass 7000 fade q 0.001 0.045 0.04 gain -9 && fit "$SCRATCH/_h.wav" "$2" "$1"; }
snare() {
    gen "$SCRATCH/_s.wav" 0.14 noise -- bandpass 1800 1.2 fade q 0.001 0.14 0.12 gain -2 &&
        gen "$SCRATCH/_s2.wav" 0.14 sine 210-160 -- fade q 0.001 0.14 0.1 gain -6 &&
        sx -m "$SCRATCH/_s.wav" "$SCRATCH/_s2.wav" "$SCRATCH/_s3.wav" && fit "$SCRATCH/_s3.wav" "$2" "$1"
}
kickhat() { kick "$1" "$SCRATCH/_kh1.wav" && hat "$1" "$SCRATCH/_kh2.wav" && sx -m "$SCRATCH/_kh1.wav" "$SCRATCH/_kh2.wav" "$2"; }
rest() { silence "$2" "$1"; }

# drum_bar OUT STEP HIT...: one bar from hit names (kick, hat, snare, kickhat, rest).
drum_bar() {
    local out=$1 step=$2
    shift 2
    local parts=()
    for hit in "$@"; do parts+=("$(cached "drum_${hit}_$step" "$hit" "$step")"); done
    concat "$out" "${parts[@]}"
}
