# The sizes the icon is drawn at: the hicolor theme's usual ones, and those Windows shows a file's
# icon at, up to its largest of 256.
set(isoview_icon_sizes 16 24 32 48 64 128 256)

# isoview_render_icon(VARIABLE SIZE...): draws the program's icon, packaging/isoview.svg, at each
# SIZE pixels square into isoview-SIZE.png in the current build folder, with librsvg's
# rsvg-convert; VARIABLE is set to the PNGs' paths. Linux installs them into the hicolor icon
# theme, the Windows build packs them into the exe's .ico.
function(isoview_render_icon variable)
  find_program(ISOVIEW_RSVG_CONVERT rsvg-convert REQUIRED)
  set(svg ${PROJECT_SOURCE_DIR}/packaging/isoview.svg)
  set(pngs)
  foreach(size IN LISTS ARGN)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/isoview-${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${ISOVIEW_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Drawing the icon at ${size} px" VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(${variable} ${pngs} PARENT_SCOPE)
endfunction()
