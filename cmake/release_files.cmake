# CPack's post-build script: the release files as they should be handed out.
# Each zip is written again the same way wherever it was made, by whichever user: CPack adds the
# files in the order the file system lists them and records the modes the umask gave its
# folders. Here bsdtar (CPACK_ISOVIEW_BSDTAR) adds them in sorted order, without folder entries,
# 0644 or 0755 for exes, owned by 0, each with the time it had in CPack's zip (SOURCE_DATE_EPOCH,
# where that was set), the MS-DOS form of it, which is local time, in UTC.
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
  foreach(file IN LISTS files)
    set(execute "")
    if(file MATCHES "\\.exe$")
      set(execute OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
    endif()
    file(CHMOD ${unpacked}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ ${execute})
  endforeach()
  file(REMOVE ${zip})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                          ${CPACK_ISOVIEW_BSDTAR} --create --format=zip --uid 0 --gid 0
                          --file ${zip} -- ${files}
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
