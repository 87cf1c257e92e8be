# cmake -DSTEP=... -DWORK_DIR=... [step's variables] -P deb_check.cmake
# The Debian packages of debian/, as a distribution and a user get them. Each step fails at its
# first failing check:
#   make     (SOURCE_DIR, VERSION): debian/changelog's version is VERSION with a Debian revision,
#            and debian/copyright's licence is LICENSE's; dpkg-buildpackage, without the tests,
#            makes exactly isoview, isoview-dbgsym and libisoview-dev of that version for this
#            machine's architecture from a copy of the tree, into WORK_DIR, where the other
#            steps read them.
#   lintian  (PACKAGE): lintian reports no error and no warning on the package.
#   viewer:  the viewer package installs with dpkg into a scratch root whose package database
#            has every package of this machine but the -dev ones; it holds none of the
#            development files, its Depends name the packages of the libraries the viewer
#            loads, and the installed viewer, with no display, says why and ends with 1.
#   pending: the same install succeeds when a package of this machine has a trigger still to
#            run: the scratch database is then made from a copy of the machine's in which every
#            configured package is in that state.
#   desktop: its installed desktop entry and AppStream metainfo pass their validators, and a
#            software centre's catalog composed from it holds its icon.
#   dev      (SOURCE_DIR, CONFIG, GENERATOR, CXX): the -dev package depends on libgl-dev alone,
#            holds the libraries and the CMake package in the multiarch folder, and the consumer
#            builds against it, unpacked into a scratch root.
cmake_minimum_required(VERSION 3.20)

# The .deb of package name in WORK_DIR.
function(deb_of name variable)
  file(GLOB deb ${WORK_DIR}/${name}_*.deb)
  list(LENGTH deb count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "'${deb}' in ${WORK_DIR} for the package ${name}: the make step makes one")
  endif()
  set(${variable} ${deb} PARENT_SCOPE)
endfunction()

function(field deb name variable)
  execute_process(COMMAND dpkg-deb --field ${deb} ${name} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# The package names in a Depends field, without versions and alternatives' bars.
function(depends_names deb variable)
  field(${deb} Depends depends)
  string(REGEX REPLACE "\\([^)]*\\)" "" names "${depends}")
  string(REGEX REPLACE "[ ]*[,|][ ]*" ";" names "${names}")
  string(STRIP "${names}" names)
  set(${variable} "${names}" PARENT_SCOPE)
endfunction()

# Installs deb with dpkg into a new root whose package database holds this machine's packages
# (those of the database in ADMIN_DIR, if given) except those named *-dev: dpkg then refuses a
# package that depends on a -dev package.
function(install_into root deb)
  file(REMOVE_RECURSE ${root})
  set(admin ${root}/var/lib/dpkg)
  file(MAKE_DIRECTORY ${admin}/info ${admin}/updates)
  set(query dpkg-query)
  if(DEFINED ADMIN_DIR)
    list(APPEND query --admindir=${ADMIN_DIR})
  endif()
  execute_process(COMMAND ${query} --show --showformat
                          "Package: \${Package}\nStatus: \${Status}\nArchitecture: \${Architecture}\nMulti-Arch: \${Multi-Arch}\nVersion: \${Version}\nProvides: \${Provides}\nMaintainer: -\nDescription: -\n\n"
                  OUTPUT_VARIABLE stanzas COMMAND_ERROR_IS_FATAL ANY)
  # A package with a trigger still to run is configured all the same; copied as such, without
  # the Triggers-Pending or Triggers-Awaited field that goes with its state, dpkg rejects the
  # database, and a copied field would have dpkg run the trigger in the scratch root.
  string(REGEX REPLACE "\nStatus: install ok triggers-(pending|awaited)\n"
                       "\nStatus: install ok installed\n" stanzas "${stanzas}")
  # Fields that a package lacks come out empty, which dpkg would not parse.
  string(REGEX REPLACE "\n[A-Za-z-]+: \n" "\n" stanzas "${stanzas}")
  string(REGEX REPLACE "\n[A-Za-z-]+: \n" "\n" stanzas "${stanzas}")
  string(REGEX REPLACE "Package: [^\n]*-dev(:[a-z0-9]+)?\n([^\n]+\n)*\n" "" stanzas "${stanzas}")
  if(stanzas MATCHES "Package: [^\n]*-dev[:\n]")
    message(FATAL_ERROR "the scratch package database still holds a -dev package")
  endif()
  file(WRITE ${admin}/status "${stanzas}")
  execute_process(COMMAND dpkg --root=${root} --log=/dev/null --install ${deb}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    # dpkg warns about every package of the copied database that has no file list.
    string(REGEX REPLACE "dpkg: warning: files list file for package [^\n]*\n" "" errors
                         "${errors}")
    message(FATAL_ERROR
            "dpkg could not install ${deb} into a root without -dev packages:\n${output}${errors}")
  endif()
endfunction()

if(STEP STREQUAL "make")
  file(REMOVE_RECURSE ${WORK_DIR})
  file(STRINGS ${SOURCE_DIR}/debian/changelog entry LIMIT_COUNT 1)
  if(NOT entry MATCHES "^isoview \\((${VERSION}-[0-9.]+)\\) ")
    message(FATAL_ERROR "debian/changelog's first entry is not of version ${VERSION}-REVISION: ${entry}")
  endif()
  set(package_version ${CMAKE_MATCH_1})
  # debian/copyright's holder and Expat licence text are LICENSE's, the text with its lines
  # indented and blank lines as " .".
  file(READ ${SOURCE_DIR}/LICENSE license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)\n\n(.*)" unused "${license}")
  set(holder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" text)
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text "${text}")
  file(READ ${SOURCE_DIR}/debian/copyright copyright)
  string(FIND "${copyright}" "\nCopyright: ${holder}\n" at_holder)
  string(FIND "${copyright}" "\nLicense: Expat\n ${text}\n" at_text)
  if(holder STREQUAL "" OR at_holder EQUAL -1 OR at_text EQUAL -1)
    message(FATAL_ERROR "debian/copyright does not hold LICENSE's holder '${holder}' and text:\n"
                        "${copyright}")
  endif()

  include(${CMAKE_CURRENT_LIST_DIR}/sources.cmake)
  set(tree ${WORK_DIR}/source/isoview-${VERSION})
  copy_sources(${SOURCE_DIR} ${tree})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_OPTIONS=nocheck parallel=2"
                          dpkg-buildpackage -b -us -uc --build-profiles=nocheck
                  WORKING_DIRECTORY ${tree} RESULT_VARIABLE status
                  OUTPUT_FILE ${WORK_DIR}/build.log ERROR_FILE ${WORK_DIR}/build.log)
  if(NOT status EQUAL 0)
    file(READ ${WORK_DIR}/build.log log)
    message(FATAL_ERROR "dpkg-buildpackage ended with ${status}:\n${log}")
  endif()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB made RELATIVE ${WORK_DIR}/source ${WORK_DIR}/source/*.deb)
  set(expected)
  foreach(name isoview isoview-dbgsym libisoview-dev)
    list(APPEND expected ${name}_${package_version}_${arch}.deb)
  endforeach()
  list(SORT made)
  list(SORT expected)
  if(NOT made STREQUAL expected)
    message(FATAL_ERROR "dpkg-buildpackage made '${made}', not '${expected}'")
  endif()
  foreach(deb IN LISTS made)
    file(RENAME ${WORK_DIR}/source/${deb} ${WORK_DIR}/${deb})
  endforeach()

elseif(STEP STREQUAL "lintian")
  deb_of(${PACKAGE} deb)
  # Lintian prints each finding as "<severity letter>: <package>...": E and W are errors and
  # warnings; I (information), P (pedantic), X (experimental) and O (overridden) are not.
  execute_process(COMMAND lintian --allow-root ${deb}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(output MATCHES "(^|\n)[EW]: " OR NOT status EQUAL 0)
    message(FATAL_ERROR "lintian on ${deb} ended with ${status}:\n${output}${errors}")
  endif()

elseif(STEP STREQUAL "viewer")
  deb_of(isoview deb)
  set(root ${WORK_DIR}/viewer-root)
  install_into(${root} ${deb})
  execute_process(COMMAND dpkg --root=${root} --listfiles isoview OUTPUT_VARIABLE files
                  COMMAND_ERROR_IS_FATAL ANY)
  if(files MATCHES "/usr/include|\\.a\n|/cmake/")
    message(FATAL_ERROR "the viewer package holds development files:\n${files}")
  endif()

  # Every shared library that the viewer loads comes from a package named in Depends, which
  # names no -dev package.
  depends_names(${deb} names)
  if(names MATCHES "-dev(;|$)")
    message(FATAL_ERROR "the viewer package depends on a development package: ${names}")
  endif()
  set(viewer ${root}/usr/bin/isoview)
  execute_process(COMMAND objdump --private-headers ${viewer} OUTPUT_VARIABLE headers
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
  execute_process(COMMAND ldd ${viewer} OUTPUT_VARIABLE loaded COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" loaded "${loaded}")
  foreach(entry IN LISTS needed)
    string(REGEX REPLACE "NEEDED +" "" soname "${entry}")
    set(library "")
    foreach(line IN LISTS loaded)
      if(line MATCHES "^[\t ]*([^ ]+) => ([^ ]+)" AND CMAKE_MATCH_1 STREQUAL soname)
        set(library ${CMAKE_MATCH_2})
      endif()
    endforeach()
    if(library STREQUAL "")
      message(FATAL_ERROR "the loader finds no ${soname}, which the viewer needs")
    endif()
    # With a merged /usr the loader's path and the one dpkg knows may differ in their /usr.
    file(REAL_PATH ${library} real)
    set(owner "")
    foreach(path ${library} ${real})
      string(REGEX REPLACE "^/usr/" "/" bare "${path}")
      foreach(candidate ${bare} /usr${bare})
        if(owner STREQUAL "")
          execute_process(COMMAND dpkg-query --search ${candidate} OUTPUT_VARIABLE search
                          RESULT_VARIABLE status ERROR_QUIET)
          if(status EQUAL 0)
            string(REGEX REPLACE "[:,].*" "" owner "${search}")
          endif()
        endif()
      endforeach()
    endforeach()
    if(owner STREQUAL "")
      message(FATAL_ERROR "no package owns ${library}, which the viewer needs")
    endif()
    if(NOT owner IN_LIST names)
      message(FATAL_ERROR "the viewer needs ${library} of ${owner}, which Depends lacks: ${names}")
    endif()
  endforeach()

  # Without any display, X11 or Wayland, the viewer says why on stderr and ends with status 1.
  file(MAKE_DIRECTORY ${WORK_DIR}/runtime)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          XDG_RUNTIME_DIR=${WORK_DIR}/runtime ${viewer}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 1 OR NOT output STREQUAL ""
     OR NOT errors STREQUAL "Error in initing Drovik :: Pellum window!\n")
    message(FATAL_ERROR "the installed viewer ended with '${status}', printed '${output}' and '${errors}'")
  endif()

elseif(STEP STREQUAL "pending")
  deb_of(isoview deb)
  set(ADMIN_DIR ${WORK_DIR}/pending-admin)
  file(REMOVE_RECURSE ${ADMIN_DIR})
  file(MAKE_DIRECTORY ${ADMIN_DIR}/info ${ADMIN_DIR}/updates)
  file(READ /var/lib/dpkg/status database)
  string(REGEX REPLACE "\nStatus: install ok installed\n"
                       "\nStatus: install ok triggers-pending\nTriggers-Pending: isoview-check\n"
                       database "${database}")
  file(WRITE ${ADMIN_DIR}/status "${database}")
  execute_process(COMMAND dpkg-query --admindir=${ADMIN_DIR} --show --showformat "\${Status}\n"
                  OUTPUT_VARIABLE states COMMAND_ERROR_IS_FATAL ANY)
  if(NOT states MATCHES "triggers-pending")
    message(FATAL_ERROR "no package of the copied database has a trigger pending")
  endif()
  set(root ${WORK_DIR}/pending-root)
  install_into(${root} ${deb})
  execute_process(COMMAND dpkg-query --admindir=${root}/var/lib/dpkg --show
                          --showformat "\${Status}" isoview
                  OUTPUT_VARIABLE state COMMAND_ERROR_IS_FATAL ANY)
  if(NOT state STREQUAL "install ok installed")
    message(FATAL_ERROR "the viewer package is '${state}' in the scratch root")
  endif()
  file(REMOVE_RECURSE ${root} ${ADMIN_DIR})

elseif(STEP STREQUAL "desktop")
  deb_of(isoview deb)
  set(root ${WORK_DIR}/desktop-root)
  install_into(${root} ${deb})
  set(entry ${root}/usr/share/applications/isoview.desktop)
  file(GLOB metainfo ${root}/usr/share/metainfo/*.metainfo.xml)
  if(NOT EXISTS ${entry} OR NOT metainfo MATCHES "^[^;]+$")
    message(FATAL_ERROR "the viewer package lacks its desktop entry or its one metainfo file: '${metainfo}'")
  endif()
  # desktop-file-validate prints its errors and warnings, and hints, which are neither.
  execute_process(COMMAND desktop-file-validate ${entry}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0 OR output MATCHES "(error|warning): ")
    message(FATAL_ERROR "desktop-file-validate on the installed entry:\n${output}")
  endif()
  # appstreamcli fails on an error or a warning; infos and pedantic notes pass.
  execute_process(COMMAND appstreamcli validate --no-net ${metainfo}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0 OR output MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "appstreamcli validate on the installed metainfo:\n${output}")
  endif()
  # The metainfo launches the installed entry.
  file(READ ${metainfo} xml)
  if(NOT xml MATCHES "<launchable type=\"desktop-id\">isoview.desktop</launchable>")
    message(FATAL_ERROR "the metainfo does not launch isoview.desktop:\n${xml}")
  endif()
  # Launchers look the entry's icon up in the icon theme: the package has it there.
  file(STRINGS ${entry} icon REGEX "^Icon=")
  string(REGEX REPLACE "^Icon=" "" icon "${icon}")
  file(GLOB themed ${root}/usr/share/icons/hicolor/*/apps/${icon}.png
                   ${root}/usr/share/icons/hicolor/scalable/apps/${icon}.svg)
  if(icon STREQUAL "" OR themed STREQUAL "")
    message(FATAL_ERROR "the desktop entry's icon '${icon}' is not in the package's hicolor theme")
  endif()
  # A software centre's catalog made from the package finds no fault, and the icon that the
  # metainfo names, at the sizes a catalog caches.
  set(catalog ${WORK_DIR}/catalog)
  file(REMOVE_RECURSE ${catalog})
  execute_process(COMMAND appstreamcli compose --no-net --no-color --print-report=full
                          --result-root=${catalog} --origin=isoview ${root}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(GLOB_RECURSE icons RELATIVE ${catalog} ${catalog}/*.png)
  list(SORT icons)
  string(JOIN "\n" found ${icons})
  if(NOT status EQUAL 0 OR output MATCHES "(^|\n) *[EW]: " OR NOT found MATCHES "/64x64/"
     OR NOT found MATCHES "/128x128/")
    message(FATAL_ERROR
            "appstreamcli compose on the viewer package ended with ${status}, cached the icons "
            "'${found}' and said:\n${output}")
  endif()

elseif(STEP STREQUAL "dev")
  deb_of(libisoview-dev deb)
  depends_names(${deb} names)
  if(NOT names STREQUAL "libgl-dev")
    message(FATAL_ERROR "the -dev package depends on '${names}', not libgl-dev alone")
  endif()
  # The -dev package needs libgl-dev, which the root's database lacks: dpkg only unpacks it.
  set(root ${WORK_DIR}/dev-root)
  file(REMOVE_RECURSE ${root})
  execute_process(COMMAND dpkg-deb --extract ${deb} ${root} COMMAND_ERROR_IS_FATAL ANY)
  # The libraries and the CMake package in the multiarch folder, as Debian's own.
  execute_process(COMMAND dpkg-architecture --query DEB_HOST_MULTIARCH OUTPUT_VARIABLE multiarch
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  foreach(file libisoview_iso.a libisoview_draw.a libisoview_geometry.a
               cmake/isoview/isoviewConfig.cmake)
    if(NOT EXISTS ${root}/usr/lib/${multiarch}/${file})
      message(FATAL_ERROR "the -dev package has no usr/lib/${multiarch}/${file}")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DPREFIX=${root}/usr -DCONFIG=${CONFIG}
                          -DWORK_DIR=${WORK_DIR}/consumer -DSOURCE_DIR=${SOURCE_DIR}
                          -DGENERATOR=${GENERATOR} -DCXX=${CXX}
                          -P ${CMAKE_CURRENT_LIST_DIR}/consumer_check.cmake
                  COMMAND_ERROR_IS_FATAL ANY)
else()
  message(FATAL_ERROR "unknown step '${STEP}'")
endif()
