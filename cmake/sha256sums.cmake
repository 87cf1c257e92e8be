# CPack's post-build script: SHA256SUMS beside the packages, in sha256sum's format, one line for
# each file that this run of cpack made, so that `sha256sum -c SHA256SUMS` checks them.
set(sums "")
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  file(SHA256 ${file} hash)
  get_filename_component(name ${file} NAME)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${sums}")
