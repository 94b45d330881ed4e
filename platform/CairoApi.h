// Cairo, opened when the library first draws, measures text or writes a
// picture or a document (see platform/SharedLibrary.h).
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/SharedLibrary.h"

// clang-format off
#define ZOL_CAIRO_FUNCTIONS(X) X(cairo_arc) X(cairo_clip) X(cairo_close_path) X(cairo_create)      \
  X(cairo_destroy) X(cairo_fill) X(cairo_fill_preserve) X(cairo_font_extents)                      \
  X(cairo_font_options_create) X(cairo_font_options_destroy) X(cairo_font_options_set_antialias)   \
  X(cairo_font_options_set_hint_metrics) X(cairo_font_options_set_hint_style)                      \
  X(cairo_get_source) X(cairo_image_surface_create)                                                \
  X(cairo_image_surface_create_from_png_stream) X(cairo_image_surface_get_data)                    \
  X(cairo_image_surface_get_height) X(cairo_image_surface_get_stride)                              \
  X(cairo_image_surface_get_width) X(cairo_line_to) X(cairo_move_to) X(cairo_new_path)             \
  X(cairo_paint) X(cairo_pattern_create_for_surface) X(cairo_pattern_destroy)                      \
  X(cairo_pattern_set_extend) X(cairo_pattern_set_filter) X(cairo_pdf_surface_create)              \
  X(cairo_pdf_surface_set_metadata) X(cairo_rectangle) X(cairo_reset_clip) X(cairo_restore)        \
  X(cairo_rotate) X(cairo_save) X(cairo_scale) X(cairo_select_font_face) X(cairo_set_antialias)    \
  X(cairo_set_dash) X(cairo_set_fill_rule) X(cairo_set_font_options) X(cairo_set_font_size)        \
  X(cairo_set_line_cap) X(cairo_set_line_join) X(cairo_set_line_width) X(cairo_set_operator)       \
  X(cairo_set_source) X(cairo_set_source_rgb) X(cairo_set_source_surface) X(cairo_show_text)       \
  X(cairo_status) X(cairo_stroke) X(cairo_stroke_preserve) X(cairo_surface_destroy)                \
  X(cairo_surface_finish) X(cairo_surface_flush) X(cairo_surface_get_type)                         \
  X(cairo_surface_mark_dirty) X(cairo_surface_mark_dirty_rectangle) X(cairo_surface_reference)     \
  X(cairo_surface_show_page) X(cairo_surface_status) X(cairo_surface_write_to_png_stream)          \
  X(cairo_text_extents) X(cairo_translate)
// clang-format on
ZOL_LIBRARY_API(TCairoApi, Cairo, ZOL_CAIRO_SONAME, ZOL_CAIRO_FUNCTIONS)
