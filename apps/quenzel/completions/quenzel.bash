# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# bash completion for quenzel
_quenzel() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} sub= i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in filter | design | demo) sub=${COMP_WORDS[i]}; break ;; esac
    done
    local filter_design="--type --fc1 --fc2 --df --gain --gain-db --window --taps --beta --atten --phase -q --quiet -h --help"
    local filter_only="--format --container --dither --host-latency --in-place --force --lenient --block --threads --method --kernel --raw -j --jobs"
    local design_only="--fs --channels --csv --plot --save-taps --kernel --points --linear --force --json"
    case $prev in
    --type) COMPREPLY=($(compgen -W "lowpass highpass bandpass bandstop" -- "$cur")); return ;;
    --window) COMPREPLY=($(compgen -W "hamming hann blackman rectangular kaiser" -- "$cur")); return ;;
    --format) COMPREPLY=($(compgen -W "pcm8 pcm16 pcm24 pcm32 float double" -- "$cur")); return ;;
    --container) COMPREPLY=($(compgen -W "wav flac ogg opus mp3 aiff caf au w64 rf64" -- "$cur")); return ;;
    --dither) COMPREPLY=($(compgen -W "tpdf none" -- "$cur")); return ;;
    --method) COMPREPLY=($(compgen -W "direct fft auto" -- "$cur")); return ;;
    --phase) COMPREPLY=($(compgen -W "linear minimum" -- "$cur")); return ;;
    --csv | --plot | --save-taps | --kernel) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --fc1 | --fc2 | --df | --gain | --gain-db | --taps | --beta | --atten | --block | --threads | --fs | --channels | --points | --raw | -j | --jobs) return ;;
    esac
    if [[ -z $sub ]]; then
        COMPREPLY=($(compgen -W "filter design demo -h --help -V --version" -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        case $sub in
        filter) COMPREPLY=($(compgen -W "$filter_design $filter_only" -- "$cur")) ;;
        design) COMPREPLY=($(compgen -W "$filter_design $design_only" -- "$cur")) ;;
        demo) COMPREPLY=($(compgen -W "-q --quiet -h --help" -- "$cur")) ;;
        esac
        return
    fi
    case $sub in
    filter) COMPREPLY=($(compgen -f -- "$cur")) ;;
    demo) COMPREPLY=($(compgen -d -- "$cur")) ;;
    esac
}
complete -o filenames -F _quenzel quenzel
