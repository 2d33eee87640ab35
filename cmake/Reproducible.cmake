# The same sources and tools give the same bytes: two builds of one commit,
# in other folders, at other times, on other machines with the same packages,
# make identical programs, so that anyone can check a deployed file against
# what these sources build (scripts/reproduce.sh checks it).

# No build folder inside the program: paths the compiler writes (__FILE__,
# debug records) are told relative to the checkout. The build folder is named
# last, since it may lie inside the checkout and the last match wins.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")

# No link time in the PE header: the stamp is zero. (The header's checksum,
# which the linker fills in, follows from the bytes alone.)
add_link_options(-Wl,--no-insert-timestamp)

# Libraries without the members' times, owners and modes.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()
