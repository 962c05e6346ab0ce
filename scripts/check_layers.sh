#!/usr/bin/env bash
# Fails on an include that goes up the layers. A library folder (one whose
# CMakeLists.txt calls zav_library) may include its own headers and those
# of the libraries it depends on there, directly or through another
# library; nothing else, and no include through "..". A hook slot is owned
# by the lower layer, so filling it from above is an include going down.
#   scripts/check_layers.sh [ROOT]     exit status 1 when anything goes up
set -uo pipefail
root=${1:-"$(dirname "$0")/.."}

declare -A deps=()
for cml in "$root"/*/CMakeLists.txt; do
  line=$(grep -E '^[[:space:]]*zav_library\(' "$cml" | head -n 1)
  [ -n "$line" ] || continue
  folder=$(basename "$(dirname "$cml")")
  list=$(sed -E 's/.*DEPS//; s/\).*//; s/zav_//g' <<<"$line")
  [[ "$line" == *DEPS* ]] || list=""
  deps[$folder]="$list"
done

# The folders a library may include: itself and everything it depends on,
# however indirectly.
reachable() {
  local seen=" $1 " todo="$1" next d
  while [ -n "$todo" ]; do
    next=""
    for d in $todo; do
      for dep in ${deps[$d]-}; do
        case "$seen" in *" $dep "*) ;; *) seen+="$dep "; next+=" $dep" ;; esac
      done
    done
    todo=$next
  done
  echo "$seen"
}

bad=0
for folder in "${!deps[@]}"; do
  allowed=$(reachable "$folder")
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    text=${rest#*:}
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]*)".*/\1/' <<<"$text")
    top=${target%%/*}
    if [[ "$target" == *..* ]]; then
      echo "$file:${rest%%:*}: include through '..': $target"
      bad=1
    elif [[ "$target" == */* && ! -d "$root/$top" ]]; then
      continue
    elif [[ "$target" == */* && "$allowed" != *" $top "* ]]; then
      echo "$file:${rest%%:*}: $folder/ may not include $target (it may include:$allowed)"
      bad=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$root/$folder" \
             --include='*.h' --include='*.cpp' 2>/dev/null)
done
[ "$bad" -eq 0 ] && echo "layers: no include goes up"
exit "$bad"
