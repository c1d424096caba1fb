# The main window's stored files, packed into wl_programmers as the Qt resources
# ":/resources/<name>" (LoadStoredItems reads them). For each name a real file in
# assets/firmware/ is packed when present, else the placeholder in assets/stored/.

set(WL_STORED_ITEM_NAMES
  08_WIRELOOK.bin avrdude.zip Bootloader.hex
  08_WIRELOOK_m32.bin 08_WIRELOOK_m644p.bin 08_WIRELOOK_m1284p.bin
  Bootloader_m32.hex Bootloader_m644p.hex Bootloader_m1284p.hex)

# wl_stored_item_source(NAME REAL_DIR PLACEHOLDER_DIR OUT_VAR): the file packed for NAME.
function(wl_stored_item_source name realDir placeholderDir outVar)
  if(EXISTS "${realDir}/${name}" AND NOT IS_DIRECTORY "${realDir}/${name}")
    set(${outVar} "${realDir}/${name}" PARENT_SCOPE)
  elseif(DEFINED WL_GENERATED_${name})
    set(${outVar} "${WL_GENERATED_${name}}" PARENT_SCOPE)
  elseif(EXISTS "${placeholderDir}/${name}")
    set(${outVar} "${placeholderDir}/${name}" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "Stored file ${name} is in neither ${realDir} nor ${placeholderDir}")
  endif()
endfunction()

# wl_stored_items_qrc(QRC REAL_DIR PLACEHOLDER_DIR): writes the resource list (only when its
# content changes, so the resources are not rebuilt for nothing).
function(wl_stored_items_qrc qrc realDir placeholderDir)
  set(entries "")
  foreach(name IN LISTS WL_STORED_ITEM_NAMES)
    wl_stored_item_source("${name}" "${realDir}" "${placeholderDir}" source)
    if(source STREQUAL "${realDir}/${name}")
      message(STATUS "Stored file ${name}: ${source}")
    endif()
    string(APPEND entries "    <file alias=\"${name}\">${source}</file>\n")
  endforeach()
  set(WL_STORED_ITEM_ENTRIES "${entries}")
  file(CONFIGURE OUTPUT "${qrc}" @ONLY CONTENT
    "<RCC>\n  <qresource prefix=\"/resources\">\n@WL_STORED_ITEM_ENTRIES@  </qresource>\n</RCC>\n")
endfunction()

if(TARGET wl_programmers)
  set(wl_real_images "${PROJECT_SOURCE_DIR}/assets/firmware")
  # Adding or removing a real image configures again at the next build.
  file(GLOB wl_real_image_files CONFIGURE_DEPENDS "${wl_real_images}/*")
  # avrdude.zip holds the avrdude configuration of the board's programmer, "zep.conf".
  set(wl_zep_conf "${PROJECT_SOURCE_DIR}/assets/stored/zep.conf")
  set(wl_avrdude_dir "${CMAKE_CURRENT_BINARY_DIR}/avrdude_zip")
  file(MAKE_DIRECTORY "${wl_avrdude_dir}")
  configure_file("${wl_zep_conf}" "${wl_avrdude_dir}/zep.conf" COPYONLY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${wl_avrdude_dir}/avrdude.zip" --format=zip
                          --mtime=2024-01-01 zep.conf
                  WORKING_DIRECTORY "${wl_avrdude_dir}" RESULT_VARIABLE wl_zip_result)
  if(NOT wl_zip_result EQUAL 0)
    message(FATAL_ERROR "Could not make avrdude.zip")
  endif()
  set(WL_GENERATED_avrdude.zip "${wl_avrdude_dir}/avrdude.zip")
  set(wl_stored_qrc "${CMAKE_CURRENT_BINARY_DIR}/StoredItems.qrc")
  wl_stored_items_qrc("${wl_stored_qrc}" "${wl_real_images}" "${PROJECT_SOURCE_DIR}/assets/stored")
  qt_add_resources(wl_stored_sources "${wl_stored_qrc}")
  target_sources(wl_programmers PRIVATE ${wl_stored_sources})
endif()
