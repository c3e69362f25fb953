# The figures of bench/run.sh and bench/terminal.sh: what a measurement printed, kept by kind over
# the runs, and the table's rows. Sourced, not run.

# The value of the line "NAME value" in TEXT.
value() { awk -v name="$1" '$1 == name { print $2 }' <<<"$2"; }
median() {
    printf '%s\n' $1 | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
least() { printf '%s\n' $1 | sort -g | head -n 1; }
most() { printf '%s\n' $1 | sort -g | tail -n 1; }
calc() { awk "BEGIN { printf \"%.${2:-3}f\", $1 }"; }
# Every figure of every run, by kind: fig[kind.name] is a space-separated list.
declare -A fig
record() { # kind, output of one measurement
    local name
    for name in $(awk '{ print $1 }' <<<"$2"); do
        [[ $name == digest ]] || fig[$1.$name]+=" $(value "$name" "$2")"
    done
}
# The median of a figure over the runs.
med() { median "${fig[$1]}"; }

ratio() { calc "$1 / $2" 2; }
verdict() {
    awk -v v="$1" -v op="$2" -v limit="$3" \
        'BEGIN {
            ok = (op == "<=") ? v <= limit : (op == "<") ? v < limit : v >= limit
            print ok ? "met" : "MISSED"
        }'
}
row() { # label, wall, wall min..max, CPU, other, remark, [blocks added]
    printf '%-44s %10s %-17s %8s %6s %19s  %s\n' "$1" "$2" "$3" "$4" "$5" "${7:-}" "$6"
}
