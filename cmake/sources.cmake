# Every source file of the program, one list per library, in one place.
# A new .cpp goes into the list of the library it belongs to:
#   VELMORA_CORE_SOURCES  no Qt header (text, settings, html, fs, spreadsheet,
#                         convert, filelist, the terminal face in shell/)
#   VELMORA_GUI_SOURCES   the windows and dialogs (Qt; headers with the same
#                         name are scanned for Q_OBJECT)
# Configuring fails when a .cpp under src/ or tests/ is in no list
# (cmake/listed_sources.cmake).

set(VELMORA_CORE_SOURCES
  src/convert/batch_run.cpp
  src/convert/cell_text.cpp
  src/convert/cell_writer.cpp
  src/convert/conversion_range.cpp
  src/convert/css_fonts.cpp
  src/convert/date_line.cpp
  src/convert/heading_cells.cpp
  src/convert/numbering.cpp
  src/convert/sheet_converter.cpp
  src/convert/table_plan.cpp
  src/convert/text_escape.cpp
  src/filelist/book_nodes.cpp
  src/filelist/check_marks.cpp
  src/filelist/file_tree.cpp
  src/filelist/folder_tree.cpp
  src/filelist/settings_file_tree.cpp
  src/filelist/specified_file_list.cpp
  src/fs/file_system_object.cpp
  src/fs/folder_create_clear.cpp
  src/fs/folder_walk.cpp
  src/fs/path_procedures.cpp
  src/fs/path_text.cpp
  src/fs/text_stream.cpp
  src/html/font_descriptor.cpp
  src/html/html_color.cpp
  src/html/html_entities.cpp
  src/html/html_tags.cpp
  src/html/html_words.cpp
  src/settings/ini_access.cpp
  src/settings/ini_document.cpp
  src/settings/settings_file.cpp
  src/settings/settings_keys.cpp
  src/settings/stored_lists.cpp
  src/shell/command_line.cpp
  src/shell/command_line_run.cpp
  src/shell/console_ui.cpp
  src/shell/program_files.cpp
  src/shell/terminal_run.cpp
  src/shell/window_face.cpp
  src/spreadsheet/csv/decode.cpp
  src/spreadsheet/csv/field_type.cpp
  src/spreadsheet/csv/reader.cpp
  src/spreadsheet/csv/records.cpp
  src/spreadsheet/data/cell_address.cpp
  src/spreadsheet/data/cell_value.cpp
  src/spreadsheet/data/cell_value_text.cpp
  src/spreadsheet/data/palette.cpp
  src/spreadsheet/data/serial_date.cpp
  src/spreadsheet/data/workbook_data.cpp
  src/spreadsheet/model/color_resolve.cpp
  src/spreadsheet/model/column_width.cpp
  src/spreadsheet/model/open_workbook.cpp
  src/spreadsheet/model/range.cpp
  src/spreadsheet/model/workbook.cpp
  src/spreadsheet/model/workbook_access.cpp
  src/spreadsheet/model/worksheet.cpp
  src/spreadsheet/numfmt/builtin_formats.cpp
  src/spreadsheet/numfmt/dates.cpp
  src/spreadsheet/numfmt/decimals.cpp
  src/spreadsheet/numfmt/lexer.cpp
  src/spreadsheet/numfmt/number_format.cpp
  src/spreadsheet/numfmt/render_date.cpp
  src/spreadsheet/numfmt/render_number.cpp
  src/spreadsheet/numfmt/sections.cpp
  src/spreadsheet/ods/body.cpp
  src/spreadsheet/ods/data_style.cpp
  src/spreadsheet/ods/reader.cpp
  src/spreadsheet/ods/style_sheet.cpp
  src/spreadsheet/xls/compound_file.cpp
  src/spreadsheet/xls/reader.cpp
  src/spreadsheet/xls/records.cpp
  src/spreadsheet/xls/sheet.cpp
  src/spreadsheet/xls/workbook.cpp
  src/spreadsheet/xlsx/package.cpp
  src/spreadsheet/xlsx/reader.cpp
  src/spreadsheet/xlsx/shared_strings.cpp
  src/spreadsheet/xlsx/sheet.cpp
  src/spreadsheet/xlsx/styles.cpp
  src/spreadsheet/xlsx/workbook.cpp
  src/spreadsheet/xlsx/xml_stream.cpp
  src/text/code_page.cpp
  src/text/code_page_tables.cpp
  src/text/value_text.cpp
)

set(VELMORA_GUI_SOURCES
  src/dialogs/color_row.cpp
  src/dialogs/dialog_common.cpp
  src/dialogs/dialog_seam.cpp
  src/dialogs/font_dialog.cpp
  src/dialogs/general_options.cpp
  src/dialogs/option_dialogs.cpp
  src/dialogs/page_options.cpp
  src/dialogs/table_options.cpp
  src/shell/window/about_box.cpp
  src/shell/window/common_dialogs.cpp
  src/shell/window/desktop_run.cpp
  src/shell/window/file_tree_view.cpp
  src/shell/window/main_window.cpp
  src/shell/window/message_window.cpp
  src/shell/window/single_instance.cpp
)

set(VELMORA_APP_SOURCES
  src/app/inspect_main.cpp
  src/app/main.cpp
  src/app/window_main.cpp
)
