# Writes the page next to the built game: index.html with the sizes of the files it loads (its loading
# bar counts against them even when the server sends them compressed), and a .gz copy of each file.
#   cmake -DOUT=<build folder> -DPAGE=<index.html template> -P page.cmake
foreach(name gearfling.wasm gearfling.data gearfling.js)
  if(NOT EXISTS ${OUT}/${name})
    message(FATAL_ERROR "page: ${OUT}/${name} is missing")
  endif()
endforeach()
file(SIZE ${OUT}/gearfling.wasm GF_WASM_BYTES)
file(SIZE ${OUT}/gearfling.data GF_DATA_BYTES)
configure_file(${PAGE} ${OUT}/index.html @ONLY)
foreach(name index.html gearfling.js gearfling.wasm gearfling.data)
  file(REMOVE ${OUT}/${name}.gz)
  file(ARCHIVE_CREATE OUTPUT ${OUT}/${name}.gz PATHS ${OUT}/${name} FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
endforeach()
