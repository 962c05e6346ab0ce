#!/usr/bin/env bash
# Fails on an include or a link dependency that goes up the layers. The
# layers, lowest first:
#
#   platform screen db runner shell search docjobs setup programs tools
#
# Each library folder (its CMakeLists.txt calls zav_library) is a layer of
# its own; each program (programs/NAME.cpp and programs/NAME/, linked with
# the libraries that zav_suite_program names in programs/CMakeLists.txt)
# and each tool (tools/NAME/, linked as target_link_libraries names in
# tools/CMakeLists.txt) belongs to the layer of its folder.
#
# Refused:
#   - a dependency on a library of the same layer or one above (DEPS of a
#     library, the libraries of a program or a tool);
#   - an include of a folder's header from a layer at or below it, except
#     its own folder's (a program's own: programs/NAME/ alone);
#   - an include of a lower library that the folder does not depend on,
#     directly or through another library (it would not link);
#   - an include through "..", or of tests/, bench/ or fuzz/;
#   - a folder with a CMakeLists.txt, at the top, that is no layer and
#     neither data, tests, bench nor fuzz (a new layer is placed here).
# A hook slot is owned by the lower layer, so filling it from above is an
# include going down.
#
#   scripts/check_layers.sh [ROOT]     exit status 1 when anything goes up
set -uo pipefail
root=${1:-"$(dirname "$0")/.."}

layers=(platform screen db runner shell search docjobs setup programs tools)
not_layers=" data tests bench fuzz cmake scripts "
declare -A rank=()
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

bad=0
refuse() {
  echo "$1"
  bad=1
}

# The units whose includes are checked: a name, its layer, the files or
# folders that hold its sources, and the libraries it links.
declare -A unit_layer=() unit_places=() unit_deps=() lib_deps=()

for cml in "$root"/*/CMakeLists.txt; do
  folder=$(basename "$(dirname "$cml")")
  if [[ -z ${rank[$folder]+x} ]]; then
    [[ "$not_layers" == *" $folder "* ]] ||
      refuse "$folder/: a folder that is no layer (scripts/check_layers.sh names the layers in order)"
    continue
  fi
  line=$(grep -E '^[[:space:]]*zav_library\(' "$cml" | head -n 1)
  [ -n "$line" ] || continue
  list=""
  if [[ "$line" =~ DEPS([^\)]*) ]]; then list=${BASH_REMATCH[1]}; fi
  lib_deps[$folder]=$(echo $list)
  unit_layer[$folder]=$folder
  unit_places[$folder]="$root/$folder"
  unit_deps[$folder]=${lib_deps[$folder]}
done

# Programs: zav_suite_program(NAME dep...).
if [ -f "$root/programs/CMakeLists.txt" ]; then
  while read -r name deps; do
    places=""
    [ -f "$root/programs/$name.cpp" ] && places+=" $root/programs/$name.cpp"
    [ -d "$root/programs/$name" ] && places+=" $root/programs/$name"
    unit_layer[programs/$name]=programs
    unit_places[programs/$name]=$places
    unit_deps[programs/$name]=$deps
  done < <(sed -nE 's/^[[:space:]]*zav_suite_program\(([^)]*)\).*/\1/p' "$root/programs/CMakeLists.txt")
fi

# Tools: target_link_libraries(NAME PRIVATE dep...) of a folder tools/NAME.
if [ -f "$root/tools/CMakeLists.txt" ]; then
  while read -r name deps; do
    [ -d "$root/tools/$name" ] || continue
    unit_layer[tools/$name]=tools
    unit_places[tools/$name]="$root/tools/$name"
    unit_deps[tools/$name]=$deps
  done < <(sed -nE 's/^[[:space:]]*target_link_libraries\(([A-Za-z0-9_]+)[[:space:]]+(PRIVATE|PUBLIC)([^)]*)\).*/\1 \3/p' \
             "$root/tools/CMakeLists.txt")
fi

# Every dependency goes down.
for unit in "${!unit_deps[@]}"; do
  own=${rank[${unit_layer[$unit]}]}
  for dep in ${unit_deps[$unit]}; do
    [[ "$dep" == zav_* ]] || continue
    lib=${dep#zav_}
    if [[ -z ${rank[$lib]+x} ]]; then
      refuse "$unit: depends on $dep, which is no library of a layer"
    elif ((rank[$lib] >= own)); then
      refuse "$unit: depends on $dep, a layer at or above ${unit_layer[$unit]}/"
    fi
  done
done

# The libraries a unit reaches through its dependencies, however indirectly.
reachable() {
  local seen=" " todo="$1" next d dep
  while [ -n "$todo" ]; do
    next=""
    for d in $todo; do
      d=${d#zav_}
      case "$seen" in *" $d "*) continue ;; esac
      seen+="$d "
      for dep in ${lib_deps[$d]-}; do next+=" $dep"; done
    done
    todo=$next
  done
  echo "$seen"
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]*)"'
for unit in "${!unit_places[@]}"; do
  layer=${unit_layer[$unit]}
  own=${rank[$layer]}
  if [[ "$unit" == */* ]]; then
    allowed=$(reachable "${unit_deps[$unit]}")
  else
    allowed=$(reachable "$unit")
  fi
  [ -n "${unit_places[$unit]}" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    number=${rest%%:*}
    text=${rest#*:}
    [[ "$text" =~ $include_re ]] || continue
    target=${BASH_REMATCH[1]}
    top=${target%%/*}
    where="${file#"$root"/}:$number"
    if [[ "$target" == *..* ]]; then
      refuse "$where: include through '..': $target"
    elif [[ "$target" != */* ]]; then
      continue
    elif [[ " tests bench fuzz " == *" $top "* ]]; then
      refuse "$where: $unit may not include $target (test and benchmark code)"
    elif [[ -z ${rank[$top]+x} ]]; then
      [ -d "$root/$top" ] && refuse "$where: $unit may not include $target ($top/ is no layer)"
    elif [[ "$top" == programs || "$top" == tools ]]; then
      mine=${target%/*}
      [[ "$unit" == "$mine" || "$mine" == "$unit"/* ]] ||
        refuse "$where: $unit may not include $target (only its own folder of $top/)"
    elif ((rank[$top] > own)); then
      refuse "$where: $unit may not include $target ($top/ is a layer above $layer/)"
    elif [[ "$allowed" != *" $top "* ]]; then
      refuse "$where: $unit may not include $target (it depends on:$allowed)"
    fi
  done < <(grep -rHnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' ${unit_places[$unit]} \
             --include='*.h' --include='*.cpp' 2>/dev/null)
done

[ "$bad" -eq 0 ] && echo "layers: no include or dependency goes up"
exit "$bad"
