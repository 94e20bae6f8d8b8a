#!/usr/bin/env bash
# The web build's pieces, sourced by scripts/web and scripts/test (after scripts/deps.sh).
#   gf_web_install_deps      Debian's emscripten and chromium, and what apt-get source needs
#   gf_web_build DIR         Bullet and Box2D for WebAssembly (cached in DIR/deps), then the game into DIR

GF_WEB_PACKAGES=(emscripten chromium dpkg-dev python3)

# Debian's Emscripten runs its tools with Debian's node modules and Python; its cache is read-only
# and stays where the package put it.
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3

gf_web_sudo() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

gf_web_install_deps() {
  local missing=()
  for p in "${GF_WEB_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  gf_web_sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive gf_web_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt-get source needs a deb-src entry; when the machine has none, one is added for the distribution's
# own archive, taken from its deb entries.
gf_web_ensure_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then return 0; fi
  local list=/etc/apt/sources.list.d/gearfling-deb-src.sources tmp
  tmp="$(mktemp)"
  if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
    # deb822 stanzas: the same archives, for sources (the security archive has no sources we need).
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[^\n]*deb/ && !/security/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' /etc/apt/sources.list.d/*.sources >"$tmp"
  fi
  if [ ! -s "$tmp" ] && [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /' >"$tmp" || true
    list=/etc/apt/sources.list.d/gearfling-deb-src.list
  fi
  if [ ! -s "$tmp" ]; then
    rm -f "$tmp"
    echo "scripts/web: no Debian archive found in the apt sources to fetch Bullet's and Box2D's sources from" >&2
    return 1
  fi
  echo "Adding a deb-src entry for apt-get source: $list"
  gf_web_sudo install -m 0644 "$tmp" "$list"
  rm -f "$tmp"
  gf_web_sudo apt-get update -qq
}

# Unpacks the Debian source of package $1 into $2/<package>-<version>; prints that folder.
gf_web_source() {
  local pkg="$1" dir="$2" found
  found="$(find "$dir" -maxdepth 1 -type d -name "$pkg-[0-9]*" 2>/dev/null | sort | tail -n 1)"
  if [ -z "$found" ]; then
    gf_web_ensure_deb_src >&2
    (cd "$dir" && apt-get source -qq "$pkg" >/dev/null 2>&1) || (cd "$dir" && apt-get source "$pkg" >&2)
    found="$(find "$dir" -maxdepth 1 -type d -name "$pkg-[0-9]*" | sort | tail -n 1)"
  fi
  [ -n "$found" ] || { echo "scripts/web: apt-get source $pkg gave no source folder" >&2; return 1; }
  echo "$found"
}

gf_web_build_deps() {
  local deps="$1" jobs="$2" src bullet box2d stamp want
  src="$deps/src"
  mkdir -p "$src"
  bullet="$(gf_web_source bullet "$src")"
  box2d="$(gf_web_source box2d "$src")"
  want="$(basename "$bullet") $(basename "$box2d") $(emcc --version | head -n 1) $(sha1sum "$GF_ROOT/web/deps/CMakeLists.txt" | cut -c1-12)"
  stamp="$deps/built.stamp"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -f "$deps/lib/libBulletDynamics.a" ]; then return 0; fi
  echo "Building Bullet and Box2D for WebAssembly from $(basename "$bullet") and $(basename "$box2d")"
  rm -rf "$deps/build" "$deps/lib" "$deps/include"
  emcmake cmake -S "$GF_ROOT/web/deps" -B "$deps/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBULLET_SRC="$bullet" -DBOX2D_SRC="$box2d" >/dev/null
  cmake --build "$deps/build" -j "$jobs"
  mkdir -p "$deps/include"
  cp -r "$deps/build/lib" "$deps/lib"
  ln -sfn "$bullet/src" "$deps/include/bullet"
  ln -sfn "$box2d/include/box2d" "$deps/include/box2d"
  echo "$want" >"$stamp"
}

gf_web_build() {
  local dir="$1" jobs
  jobs=${GF_JOBS:-$(nproc 2>/dev/null || echo 2)}
  mkdir -p "$dir"
  gf_web_build_deps "$dir/deps" "$jobs"
  emcmake cmake -S "$GF_ROOT/web" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGF_DEPS="$dir/deps" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The browser test's node modules (playwright-core, a DevTools-protocol client; it downloads no
# browser), installed from tests/web's lock file into DIR/node.
gf_web_node_modules() {
  local dir="$1/node"
  if ! command -v npm >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive gf_web_sudo apt-get install -y -qq --no-install-recommends nodejs npm
  fi
  mkdir -p "$dir"
  if [ -d "$dir/node_modules/playwright-core" ] && cmp -s "$GF_ROOT/tests/web/package-lock.json" "$dir/package-lock.json"; then
    return 0
  fi
  cp "$GF_ROOT/tests/web/package.json" "$GF_ROOT/tests/web/package-lock.json" "$dir/"
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
}
