// Where the items of one answer land in the text: the span they replace (the key or value under
// the cursor, or an empty span at a place where a new key may start) and what is written before
// each item's text so that it lands at the right column or after a ":" with a blank between.
// Places where an accepted item could not leave a text that loads take no item.
#pragma once

#include "completion/cursor_location.hpp"
#include "completion/item.hpp"

namespace completion::item_edits {

/// Sets the `text_edit` of every item for the place `location` describes; drops the items that
/// cannot land there (a snippet of several lines where one key is replaced or inside a flow
/// collection, a key longer than an implicit key may be), and all of them where the place takes
/// no item: a key or value that spans lines, a cursor before a "-" or inside other text, a value
/// that starts on a line below, a flow collection between tokens. O(items + line length).
void place(const CursorLocation& location, const Cursor& cursor, CompletionItems& items);

} // namespace completion::item_edits
