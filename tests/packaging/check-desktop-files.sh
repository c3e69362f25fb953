#!/usr/bin/env bash
# The desktop entry and the file managers' menus as the desktops read them:
#   tests/packaging/check-desktop-files.sh SOURCE_TREE MENUS_FOLDER
# desktop-file-validate finds nothing to say about the desktop entry and the Dolphin service menus.
# It reads the Nemo actions too, where it can object only to what Nemo itself requires: the group
# [Nemo Action] and the file name; anything else fails. Each item starts the command meant for it
# on the files meant for it, has a text in every language of Langs/, and the first piece's file
# type loads into a MIME database.
set -euo pipefail
source=$1
menus=$2

faults=0
fault() {
    echo "FAIL: $*" >&2
    faults=$((faults + 1))
}

validate() {
    desktop-file-validate "$1" 2>&1 || true
}

for file in "$source/packaging/org.example.Pellacorn.desktop" "$menus"/dolphin/*.desktop; do
    said=$(validate "$file")
    [[ -z $said ]] || fault "desktop-file-validate on ${file##*/}:"$'\n'"$said"
done
for file in "$menus"/nemo/*.nemo_action; do
    said=$(validate "$file" | grep -vF -e 'error: first group is not "Desktop Entry"' \
        -e 'error: file contains group "Nemo Action", but groups extending the format should start with "X-"' \
        -e 'error: filename does not have a .desktop extension' || true)
    [[ -z $said ]] || fault "desktop-file-validate on ${file##*/}:"$'\n'"$said"
done

# The value of `key` in `file`, from its first line that sets it.
value() { sed -n "s/^$2=//p" "$1" | head -n 1; }

piece_type=application/x-pellacorn-piece
# item, the command Dolphin and Nemo start with the file, Dolphin's file type, Nemo's names
while read -r item command type names; do
    command=${command//+/ }
    dolphin=$menus/dolphin/pellacorn-$item.desktop
    nemo=$menus/nemo/pellacorn-$item.nemo_action
    [[ $(sed -n '/^\[Desktop Action/,$ s/^Exec=//p' "$dolphin") == "$command %f" ]] ||
        fault "$item: Dolphin does not start '$command' with the file"
    [[ $(value "$dolphin" MimeType) == "$type;" ]] || fault "$item: Dolphin offers it on other files"
    [[ $(value "$nemo" Exec) == "$command %F" ]] ||
        fault "$item: Nemo does not start '$command' with the file"
    [[ $(value "$nemo" Extensions) == "$names;" ]] || fault "$item: Nemo offers it on other files"
    [[ $(value "$nemo" Selection) == s ]] || fault "$item: Nemo offers it on several files"
done <<EOF_ITEMS
split pellacorn application/octet-stream nodirs
join pellacorn $piece_type .001
checksum pellacorn+--checksum application/octet-stream nodirs
EOF_ITEMS

# Each language file names its locale; the desktop picks the item's text by it.
for language in "$source"/Langs/*.ini; do
    locale=$(sed -n 's/^LOCALE=\([A-Za-z_]*\).*/\1/p' "$language" | head -n 1)
    [[ -n $locale ]] || fault "${language##*/} names no locale"
    [[ $locale == en ]] && continue
    for file in "$menus"/dolphin/*.desktop "$menus"/nemo/*.nemo_action; do
        grep -q "^Name\[$locale\]=." "$file" || fault "${file##*/} has no text for $locale"
    done
    grep -q "<comment xml:lang=\"$locale\">" "$menus/mime/pellacorn.xml" ||
        fault "the first piece's file type has no description for $locale"
done

database=$(mktemp -d)
trap 'rm -rf "$database"' EXIT
mkdir "$database/packages"
cp "$menus/mime/pellacorn.xml" "$database/packages/"
if update-mime-database "$database" >/dev/null 2>"$database/said"; then
    grep -qx "50:$piece_type:\*.001" "$database/globs2" ||
        fault "the MIME database does not give *.001 the type $piece_type"
    grep -q "^MimeType=$piece_type;$" "$source/packaging/org.example.Pellacorn.desktop" ||
        fault "the desktop entry does not open $piece_type"
else
    fault "update-mime-database refused the first piece's file type: $(cat "$database/said")"
fi

if ((faults > 0)); then
    echo "$faults fault(s) in the desktop files" >&2
    exit 1
fi
echo "the desktop entry and the file managers' menus read as the desktops read them"
