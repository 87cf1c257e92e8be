# CPack's post-build script: the release files as they should be handed out.
# Each zip is written again the same way wherever it was made, by whichever user: CPack adds the
# files in the order the file system lists them and records the modes the umask gave its
# folders. Here bsdtar (CPACK_ISOVIEW_BSDTAR) writes them from an mtree manifest, which says all
# that goes into an entry: the files in sorted order, without folder entries, 0755 for exes and
# 0644 for the rest, owned by 0, each with the time it had in CPack's zip (SOURCE_DATE_EPOCH,
# where that was set) and no other; in UTC, as the MS-DOS form of that time is local time.
# Then SHA256SUMS beside the packages, in sha256sum's format, one line for each file that this
# run of cpack made, so that `sha256sum -c SHA256SUMS` checks them.
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  if(NOT zip MATCHES "\\.zip$")
    continue()
  endif()
  set(unpacked ${CPACK_TOPLEVEL_DIRECTORY}/release-files)
  file(REMOVE_RECURSE ${unpacked})
  file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${unpacked})
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${unpacked} ${unpacked}/*)
  list(SORT files)
  set(manifest "#mtree\n")
  foreach(file IN LISTS files)
    set(mode 0644)
    if(file MATCHES "\\.exe$")
      set(mode 0755)
    endif()
    file(TIMESTAMP ${unpacked}/${file} time "%s" UTC)
    string(REPLACE "\\" "\\134" path "${file}")
    string(REPLACE " " "\\040" path "${path}")
    string(APPEND manifest
           "${path} type=file mode=${mode} uid=0 gid=0 time=${time}.0 contents=${path}\n")
  endforeach()
  file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/release-files.mtree "${manifest}")
  file(REMOVE ${zip})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CPACK_ISOVIEW_BSDTAR} --create
                          --format=zip --file ${zip} @${CPACK_TOPLEVEL_DIRECTORY}/release-files.mtree
                  WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${unpacked})
endforeach()

set(sums "")
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  file(SHA256 ${file} hash)
  get_filename_component(name ${file} NAME)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${sums}")
