#include "yaml_parser/loader.hpp"

#include "event_iter/parse_events.hpp"
#include "large_memory/blocks.hpp"
#include "large_memory/pages.hpp"
#include "loader/apply_schema.hpp"
#include "loader/comments/comments.hpp"
#include "loader/load_items.hpp"
#include "loader/stream/stream.hpp"
#include "yaml_parser/schema.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace yaml_parser {
namespace {

using loader::pos_at;
using loader::stream::EventStream;

/// Properties moved out of an event.
struct Props {
  std::optional<std::string_view> anchor;
  std::optional<Span> anchor_loc;
  std::optional<MaybeOwnedText> tag;
  std::optional<Span> tag_loc;
};

Props unpack_meta(std::unique_ptr<EventMeta> meta) {
  if (!meta)
    return {};
  return Props{meta->anchor, meta->anchor_loc, std::move(meta->tag), meta->tag_loc};
}

/// Explicit tags that spell a standard tag share its static text instead of owning a copy.
TagText tag_from(std::optional<MaybeOwnedText> tag) {
  if (!tag)
    return {};
  const std::string_view text = tag->view();
  for (const std::string_view* standard :
       {&schema::kStrTag, &schema::kIntTag, &schema::kFloatTag, &schema::kBoolTag,
        &schema::kNullTag, &schema::kSeqTag, &schema::kMapTag}) {
    if (text == *standard)
      return TagText::fixed(*standard);
  }
  return TagText::owned(text);
}

/// The node's metadata from its properties; most nodes have none, and build nothing here.
ValuePtr<NodeMeta> meta_from(const Props& props) {
  if (!props.anchor && !props.anchor_loc && !props.tag_loc)
    return {};
  NodeMeta meta;
  if (props.anchor)
    meta.anchor = std::string(*props.anchor);
  meta.anchor_loc = props.anchor_loc;
  meta.tag_loc = props.tag_loc;
  return NodeMeta::unless_all_absent(std::move(meta));
}

Node placeholder() { return Node(Node::Scalar{}); }

/// The variant index of event kind `T`, for switching on `Event::kind.index()`.
template <class T, std::size_t I = 0> constexpr std::size_t kind_of() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, Event::Kind>, T>) {
    return I;
  } else {
    return kind_of<T, I + 1>();
  }
}

bool is_block_scalar(const Node& node) {
  const auto* s = node.get<Node::Scalar>();
  return s != nullptr && s->style.is_block();
}

/// The offset of a node's last content byte. A scalar continued over several lines ends after
/// a line break, so its end offset lies on the next line: an own-line comment there would
/// wrongly become its trailing comment. Step back over trailing breaks and blanks instead.
std::uint32_t last_content_offset(const LineIndex& line_index, Span loc) {
  const std::string_view source = line_index.source();
  std::uint32_t end = std::min<std::uint32_t>(loc.end, static_cast<std::uint32_t>(source.size()));
  while (end > loc.start) {
    const char c = source[end - 1];
    if (c != '\n' && c != '\r' && c != ' ' && c != '\t')
      break;
    --end;
  }
  return end > loc.start ? end - 1 : loc.start;
}

/// What a tree takes per byte of its text: about 3 for block manifests, 4.5 for JSON-like flow
/// text, 1 for comment-heavy text. The first block costs only the pages the tree touches, so the
/// estimate errs high.
constexpr std::size_t kTreeBytesPerTextByte = 6;

/// The children of the open collections, innermost last, moved by their bytes: a node holds
/// no pointer into itself, so its bytes are the node wherever they lie. Pushing a node and
/// handing a run of them to a list are copies of bytes, without the per-node move and
/// destruction a vector of nodes would run (a quarter of a load's time in a fresh process).
class NodeStack {
public:
  NodeStack() = default;
  NodeStack(const NodeStack&) = delete;
  NodeStack& operator=(const NodeStack&) = delete;
  ~NodeStack() {
    destroy_from(0);
    Room().deallocate(nodes_, capacity_);
  }

  std::size_t size() const { return size_; }
  const Node* at(std::size_t i) const { return nodes_ + i; }
  /// Takes `node` over; it is left an empty scalar.
  void push(Node& node) {
    if (size_ == capacity_)
      grow();
    std::memcpy(static_cast<void*>(nodes_ + size_), static_cast<const void*>(&node), sizeof(Node));
    new (&node) Node(); // its former content now lives here
    ++size_;
  }
  /// Drops the nodes from `base` on whose bytes were handed to a list: nothing is destroyed.
  void forget_from(std::size_t base) { size_ = base; }
  /// Destroys the nodes from `base` on.
  void destroy_from(std::size_t base) {
    for (std::size_t i = base; i < size_; ++i)
      nodes_[i].~Node();
    size_ = std::min(size_, base);
  }

private:
  // A text whose one collection holds most of it (thousands of sections under one root) puts
  // all their nodes here at once: past the heap's small sizes the stack goes straight to a whole
  // huge page, and each doubling after that to whole huge pages too, instead of doubling onto
  // fresh small pages one fault at a time.
  using Room = large_memory::UnmappedWhenFreed<Node>;
  static constexpr std::size_t kMappedCapacity = large_memory::huge_page_bytes / sizeof(Node);
  static_assert(alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the heap's room must align");

  void grow() {
    std::size_t capacity = std::max<std::size_t>(256, capacity_ * 2);
    if (capacity * sizeof(Node) >= large_memory::unmapped_list_bytes)
      capacity = std::max(capacity, kMappedCapacity);
    Node* fresh = Room().allocate(capacity);
    if (size_ != 0)
      std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(nodes_),
                  size_ * sizeof(Node));
    Room().deallocate(nodes_, capacity_);
    nodes_ = fresh;
    capacity_ = capacity;
  }

  Node* nodes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A mapping's entries are its keys and values in turn, without padding (`first` comes before
// `second`): the same bytes as the stack's run of them.
static_assert(sizeof(std::pair<Node, Node>) == 2 * sizeof(Node));

/// The documents of one load. A text of thousands of documents would have its list doubled a
/// dozen times, each time onto fresh pages, which touched twice the list's final size one page
/// fault at a time. So the list grows at once to the count projected from how far the text has
/// been read, and the pages ahead of the last document come in a run at a time, one call for
/// many pages. The run is bounded (by an eighth of the room), so a projection that errs high
/// (short documents first) touches no more than one run past the list's end.
class DocumentList {
public:
  void push(Document&& document, std::uint32_t read_bytes, std::size_t text_bytes) {
    if (list_.size() == list_.capacity())
      grow(read_bytes, text_bytes);
    const std::size_t end_bytes = (list_.size() + 1) * sizeof(Document);
    const std::size_t room_bytes = list_.capacity() * sizeof(Document);
    if (end_bytes > prefaulted_bytes_ && room_bytes >= kPrefaultFrom) {
      // At most an eighth of the room ahead: what a list that ends early leaves touched and
      // unused stays small beside it.
      const std::size_t run = std::min(kPrefaultRun, room_bytes / 8);
      const std::size_t until = std::min(end_bytes + run, room_bytes);
      const char* base = reinterpret_cast<const char*>(list_.data());
      large_memory::prefault(base + prefaulted_bytes_, base + until);
      prefaulted_bytes_ = until;
    }
    list_.push_back(std::move(document));
  }
  std::vector<Document> take() { return std::move(list_); }

private:
  /// Smaller lists take their few faults as they come.
  static constexpr std::size_t kPrefaultFrom = 64 * 1024;
  static constexpr std::size_t kPrefaultRun = 256 * 1024;
  /// Documents read before the projection is trusted.
  static constexpr std::size_t kEnoughToProject = 8;

  void grow(std::uint32_t read_bytes, std::size_t text_bytes) {
    std::size_t room = std::max<std::size_t>(kEnoughToProject, list_.size() * 2);
    if (list_.size() >= kEnoughToProject && read_bytes > 0) {
      // The text read so far holds the document being pushed too. An eighth more than projected:
      // the rest of the text may hold shorter documents.
      const double projected = static_cast<double>(list_.size() + 1) *
                               static_cast<double>(text_bytes) / static_cast<double>(read_bytes);
      // A document takes at least a few bytes of text, so the projection cannot run away.
      const double most = static_cast<double>(text_bytes) / 4 + 1;
      room = std::max(room, static_cast<std::size_t>(std::min(projected * 9 / 8, most)));
    }
    list_.reserve(room);
    // Moving the documents over touched the new storage's first pages already.
    prefaulted_bytes_ = list_.size() * sizeof(Document);
  }

  std::vector<Document> list_;
  std::size_t prefaulted_bytes_ = 0;
};

class LoadState {
public:
  LoadState(const Loader& settings, std::shared_ptr<const LineIndex> line_index,
            EventStream& stream)
      : settings_(settings), line_index_(std::move(line_index)), stream_(stream),
        arena_(std::make_shared<NodeArena>(line_index_->source().size() * kTreeBytesPerTextByte)) {}

  LoadResult run();

private:
  bool read_document(Event::DocumentStart start, Span start_span, Document& out);
  bool parse_node(Node& out);
  bool build_scalar(Event::Scalar&& event, Span span, Node& out);
  /// Notes how far the text has been read, from which the arena projects the tree's size.
  void read_up_to(std::uint32_t offset) { read_bytes_ = std::max(read_bytes_, offset); }
  bool build_collection(Event event, Span span, Node& out);
  bool read_children(Node& node, bool is_mapping);
  bool gather_children(bool is_mapping);
  void trailing_comment_step(Node& node);
  bool resolve_alias(std::string_view name, Span span, Node& out);
  bool register_anchor(std::string_view name, const Node& node, std::uint32_t offset);
  bool expand_node(Node& node, std::unordered_set<std::string_view>& in_progress,
                   std::uint32_t offset);
  bool apply_schema(Node& node);
  bool fail(LoadError error) {
    error_ = std::move(error);
    return false;
  }
  bool fail_parse() {
    auto item = stream_.take();
    return fail(LoadError{LoadError::Parse{std::get<Error>(std::move(*item))}});
  }
  void reset_document() {
    anchors_.clear();
    anchor_count_ = 0;
    expanded_nodes_ = 0;
    pending_comments_.clear();
  }
  Pos pos(std::uint32_t offset) const { return pos_at(*line_index_, offset); }
  /// A node's text from an event's: short ones inline, a view of the source when it is one
  /// (the documents keep the source), else a copy in the arena.
  Text text_of(std::string_view text) {
    if (text.size() <= Text::kInlineCapacity)
      return Text(text);
    const std::string_view source = line_index_->source();
    if (text.data() >= source.data() && text.data() + text.size() <= source.data() + source.size())
      return Text::of_view(text);
    char* copy = static_cast<char*>(arena_->allocate(text.size(), 1));
    std::memcpy(copy, text.data(), text.size());
    return Text::of_view(std::string_view(copy, text.size()));
  }

  /// A comment event's text (after its "#") with its "#": a view of the source, where the "#"
  /// stands right before the text, else a copy in the arena. Either lives as long as the tree.
  std::string_view comment_text(std::string_view after_hash) {
    const std::string_view source = line_index_->source();
    if (after_hash.data() > source.data() &&
        after_hash.data() + after_hash.size() <= source.data() + source.size() &&
        after_hash.data()[-1] == '#')
      return std::string_view(after_hash.data() - 1, after_hash.size() + 1);
    char* copy = static_cast<char*>(arena_->allocate(after_hash.size() + 1, 1));
    copy[0] = '#';
    std::memcpy(copy + 1, after_hash.data(), after_hash.size());
    return std::string_view(copy, after_hash.size() + 1);
  }

  const Loader& settings_;
  std::shared_ptr<const LineIndex> line_index_;
  EventStream& stream_;
  /// Comments read but not attached yet, each with its "#" (`comment_text`).
  std::vector<std::string_view> pending_comments_;
  /// Anchor name (a view into the text) to its node: a copy when aliases are expanded, else the
  /// placeholder (only the names matter then).
  std::unordered_map<std::string_view, Node> anchors_;
  std::size_t anchor_count_ = 0;
  std::size_t depth_ = 0;
  std::size_t expanded_nodes_ = 0;
  std::optional<LoadError> error_;
  /// Children of the open collections, innermost last (see read_children).
  NodeStack scratch_;
  /// The lists and long texts of every document of this load.
  std::shared_ptr<NodeArena> arena_;
  std::uint32_t read_bytes_ = 0;
};

LoadResult LoadState::run() {
  arena_->follow_progress(&read_bytes_, line_index_->source().size());
  // The documents keep the arena; the progress it follows goes with this state.
  struct StopFollowing {
    NodeArena& arena;
    ~StopFollowing() { arena.follow_progress(nullptr, 0); }
  } stop_following{*arena_};
  DocumentList documents;
  auto first = stream_.take();
  if (first && std::holds_alternative<Error>(*first)) {
    return LoadError{LoadError::Parse{std::get<Error>(std::move(*first))}};
  }
  if (!first)
    return documents.take();
  while (auto item = stream_.take()) {
    if (auto* error = std::get_if<Error>(&*item)) {
      return LoadError{LoadError::Parse{std::move(*error)}};
    }
    Event& event = std::get<EventItem>(*item).first;
    if (event.is<Event::StreamEnd>())
      break;
    if (auto* start = event.get<Event::DocumentStart>()) {
      Document document;
      document.arena = arena_;
      if (!read_document(std::move(*start), std::get<EventItem>(*item).second, document))
        return std::move(*error_);
      documents.push(std::move(document), read_bytes_, line_index_->source().size());
    }
    // Comments between documents, document ends and anything else: nothing to keep.
  }
  return documents.take();
}

bool LoadState::read_document(Event::DocumentStart start, Span start_span, Document& out) {
  reset_document();
  loader::stream::consume_leading_doc_comments(stream_, out.comments);
  const Event* next = stream_.peek_event();
  const bool at_end =
      stream_.peek() == nullptr ||
      (next != nullptr && (next->is<Event::StreamEnd>() || next->is<Event::DocumentEnd>()));
  if (at_end) {
    // An empty document's null stands where the document starts (after its "---"), not at the
    // text's start, which would put it inside the first document.
    out.root = placeholder();
    out.root.get<Node::Scalar>()->loc = Span{start_span.end, start_span.end};
    if (!apply_schema(out.root))
      return false;
  } else if (!parse_node(out.root)) {
    return false;
  }
  if (Event* end = stream_.peek_event()) {
    if (const auto* doc_end = end->get<Event::DocumentEnd>()) {
      out.explicit_end = doc_end->is_explicit;
      stream_.skip();
    }
  }
  out.tag_directives = std::move(start.tag_directives);
  out.version = start.version;
  out.explicit_start = start.is_explicit;
  out.shared_line_index = line_index_;
  return true;
}

bool LoadState::parse_node(Node& out) {
  for (;;) {
    EventResult* item = stream_.peek();
    if (item == nullptr) {
      out = placeholder();
      return true;
    }
    if (std::holds_alternative<Error>(*item))
      return fail_parse();
    Event& event = std::get<EventItem>(*item).first;
    const Span span = std::get<EventItem>(*item).second;
    switch (event.kind.index()) {
    case kind_of<Event::DocumentEnd>():
    case kind_of<Event::SequenceEnd>():
    case kind_of<Event::MappingEnd>():
    case kind_of<Event::DocumentStart>(): // left for the document loop, so no document is lost
      out = placeholder();
      return true;
    case kind_of<Event::StreamStart>():
    case kind_of<Event::StreamEnd>():
      stream_.skip();
      out = placeholder();
      return true;
    case kind_of<Event::Comment>(): { // runs of comments are a loop, not nested calls
      pending_comments_.push_back(comment_text(event.get<Event::Comment>()->text));
      stream_.skip();
      continue;
    }
    case kind_of<Event::Alias>(): {
      const std::string_view name = event.get<Event::Alias>()->name;
      stream_.skip();
      return resolve_alias(name, span, out);
    }
    case kind_of<Event::Scalar>(): {
      // Built from the event in place, then the item is dropped: no copy of the whole item.
      const bool ok = build_scalar(std::move(*event.get<Event::Scalar>()), span, out);
      stream_.skip();
      return ok;
    }
    default: { // SequenceStart, MappingStart
      Event start = std::move(event);
      stream_.skip();
      return build_collection(std::move(start), span, out);
    }
    }
  }
}

bool LoadState::apply_schema(Node& node) {
  if (auto error = loader::apply_schema_to_node(node, settings_.scalar_schema, *line_index_)) {
    return fail(std::move(*error));
  }
  return true;
}

bool LoadState::build_scalar(Event::Scalar&& event, Span span, Node& out) {
  Props props = unpack_meta(std::move(event.meta));
  // Built in place: a node moved into its slot would cost a move and a destruction more.
  auto& scalar = out.emplace<Node::Scalar>();
  scalar.value = text_of(event.value.view());
  scalar.style = event.style;
  scalar.set_tag(tag_from(std::move(props.tag)));
  scalar.loc = span;
  scalar.set_meta(meta_from(props));
  read_up_to(span.end);
  if (!apply_schema(out))
    return false;
  if (props.anchor) {
    const std::uint32_t at = props.anchor_loc ? props.anchor_loc->start : span.start;
    return register_anchor(*props.anchor, out, at);
  }
  return true;
}

bool LoadState::build_collection(Event event, Span span, Node& out) {
  const bool is_mapping = event.is<Event::MappingStart>();
  Props props;
  CollectionStyle style;
  if (is_mapping) {
    auto* start = event.get<Event::MappingStart>();
    props = unpack_meta(std::move(start->meta));
    style = start->style;
  } else {
    auto* start = event.get<Event::SequenceStart>();
    props = unpack_meta(std::move(start->meta));
    style = start->style;
  }
  const std::uint32_t anchor_at = props.anchor_loc ? props.anchor_loc->start : span.start;
  if (++depth_ > settings_.max_nesting_depth) {
    return fail(
        LoadError{LoadError::NestingDepthLimit{pos(span.start), settings_.max_nesting_depth}});
  }
  if (is_mapping) {
    out.emplace<Node::Mapping>().style = style;
  } else {
    out.emplace<Node::Sequence>().style = style;
  }
  if (!read_children(out, is_mapping))
    return false;
  Span loc{span.start, span.end};
  if (const Event* end = stream_.peek_event()) {
    if (is_mapping ? end->is<Event::MappingEnd>() : end->is<Event::SequenceEnd>()) {
      auto taken = stream_.take();
      loc.end = std::get<EventItem>(*taken).second.end;
    }
  }
  --depth_;
  read_up_to(loc.end);
  out.visit([&](auto& collection) {
    collection.set_tag(tag_from(std::move(props.tag)));
    collection.loc = loc;
    collection.set_meta(meta_from(props));
  });
  if (!apply_schema(out))
    return false;
  if (props.anchor)
    return register_anchor(*props.anchor, out, anchor_at);
  return true;
}

bool LoadState::read_children(Node& node, bool is_mapping) {
  // Children gather on one scratch stack shared by all levels and their bytes move into an
  // exactly sized list at the end: no growth copies, no slack capacity, and the scratch memory
  // is touched once per load instead of once per collection.
  const std::size_t base = scratch_.size();
  const bool ok = gather_children(is_mapping);
  if (!ok) {
    scratch_.destroy_from(base);
    return false;
  }
  const std::size_t count = scratch_.size() - base;
  const Node* children = scratch_.at(base);
  if (is_mapping) {
    node.get<Node::Mapping>()->entries =
        List<std::pair<Node, Node>>::relocate(*arena_, children, count / 2);
  } else {
    node.get<Node::Sequence>()->items = List<Node>::relocate(*arena_, children, count);
  }
  scratch_.forget_from(base);
  return true;
}

bool LoadState::gather_children(bool is_mapping) {
  // The comments before the next child: those left pending (by a comment between a key and
  // its value, or at the end of a nested collection) and the run that follows.
  std::vector<std::string_view> comments;
  for (;;) {
    comments.clear();
    comments.swap(pending_comments_);
    const std::size_t read_from = comments.size();
    loader::stream::consume_leading_comments_slow(stream_, comments);
    for (std::size_t i = read_from; i < comments.size(); ++i)
      comments[i] = comment_text(comments[i]);
    EventResult* item = stream_.peek();
    if (item == nullptr) {
      pending_comments_.swap(comments);
      return true;
    }
    if (std::holds_alternative<Error>(*item))
      return fail_parse();
    const Event& event = std::get<EventItem>(*item).first;
    // The collection's own end stops the loop; so does any event no node can start with (a
    // mismatched end or a document marker), which the stream never sends here but which would
    // otherwise make this loop spin on placeholders.
    if (event.is<Event::StreamEnd>() || event.is<Event::SequenceEnd>() ||
        event.is<Event::MappingEnd>() || event.is<Event::DocumentStart>() ||
        event.is<Event::DocumentEnd>() || event.is<Event::StreamStart>()) {
      pending_comments_.swap(comments);
      return true;
    }
    // Parse into a local first: `scratch_` may grow (and move) while the child's own children
    // are read.
    Node child;
    if (!parse_node(child))
      return false;
    loader::comments::attach_leading_comments(child, *arena_, comments);
    if (is_mapping) {
      scratch_.push(child);
      Node value;
      if (!parse_node(value))
        return false;
      trailing_comment_step(value);
      scratch_.push(value);
    } else {
      trailing_comment_step(child);
      scratch_.push(child);
    }
  }
}

void LoadState::trailing_comment_step(Node& node) {
  if (is_block_scalar(node))
    return;
  const Event* next = stream_.peek_event();
  if (next == nullptr || !next->is<Event::Comment>())
    return;
  const std::uint32_t last = last_content_offset(*line_index_, node.loc());
  if (auto text = loader::stream::peek_trailing_comment(stream_, *line_index_, last))
    loader::comments::attach_trailing_comment(node, *arena_, comment_text(*text));
}

bool LoadState::register_anchor(std::string_view name, const Node& node, std::uint32_t offset) {
  auto it = anchors_.find(name);
  if (it == anchors_.end()) {
    if (++anchor_count_ > settings_.max_anchors) {
      return fail(LoadError{LoadError::AnchorCountLimit{pos(offset), settings_.max_anchors}});
    }
    it = anchors_.emplace(name, placeholder()).first;
  }
  if (settings_.expand_aliases) {
    if (++expanded_nodes_ > settings_.max_expanded_nodes) {
      return fail(
          LoadError{LoadError::AliasExpansionLimit{pos(offset), settings_.max_expanded_nodes}});
    }
    it->second = node;
  }
  return true;
}

bool LoadState::resolve_alias(std::string_view name, Span span, Node& out) {
  if (!settings_.expand_aliases) {
    auto& alias = out.emplace<Node::Alias>();
    alias.name = text_of(name);
    alias.loc = span;
    return true;
  }
  const auto it = anchors_.find(name);
  if (it == anchors_.end()) {
    return fail(LoadError{LoadError::UndefinedAlias{pos(span.start), std::string(name)}});
  }
  out = it->second;
  std::unordered_set<std::string_view> in_progress;
  return expand_node(out, in_progress, span.start);
}

bool LoadState::expand_node(Node& node, std::unordered_set<std::string_view>& in_progress,
                            std::uint32_t offset) {
  if (++expanded_nodes_ > settings_.max_expanded_nodes) {
    return fail(
        LoadError{LoadError::AliasExpansionLimit{pos(offset), settings_.max_expanded_nodes}});
  }
  if (auto* m = node.get<Node::Mapping>()) {
    for (auto& [key, value] : m->entries) {
      if (!expand_node(key, in_progress, offset) || !expand_node(value, in_progress, offset))
        return false;
    }
    return true;
  }
  if (auto* q = node.get<Node::Sequence>()) {
    for (auto& item : q->items)
      if (!expand_node(item, in_progress, offset))
        return false;
    return true;
  }
  if (auto* a = node.get<Node::Alias>()) {
    const Span loc = a->loc;
    const std::string name(a->name.view());
    if (in_progress.count(name) != 0) {
      return fail(LoadError{LoadError::CircularAlias{pos(loc.start), name}});
    }
    const auto it = anchors_.find(name);
    if (it == anchors_.end()) {
      return fail(LoadError{LoadError::UndefinedAlias{pos(loc.start), name}});
    }
    const std::string_view key = it->first;
    in_progress.insert(key);
    Node copy = it->second;
    const bool ok = expand_node(copy, in_progress, loc.start);
    in_progress.erase(key);
    if (!ok)
      return false;
    node = std::move(copy);
    node.visit([loc](auto& n) { n.loc = loc; });
  }
  return true;
}

/// The documents' own copy of a caller's text. It is written whole at once, and touching fresh
/// pages one by one is slow where the server runs: a large copy asks for huge pages, and its
/// pages come in together before the bytes are written.
std::shared_ptr<const std::string> source_copy(std::string_view text) {
  auto copy = std::make_shared<std::string>();
  copy->reserve(text.size());
  constexpr std::size_t kPrefaultFrom = 64 * 1024;
  if (text.size() >= kPrefaultFrom) {
    const char* end = copy->data() + text.size();
    large_memory::ask_huge_pages(copy->data(), end);
    large_memory::prefault(copy->data(), end);
  }
  copy->assign(text);
  return copy;
}

} // namespace

LoadResult Loader::load(std::string_view text) const {
  return load(std::make_shared<const LineIndex>(source_copy(text)));
}

LoadResult Loader::load(std::shared_ptr<const LineIndex> line_index) const {
  const std::string_view text = line_index->source();
  EventIter iter = parse_events(text);
  loader::stream::EventStream stream(iter);
  LoadState state(*this, std::move(line_index), stream);
  return state.run();
}

LoadResult load_items(const Loader& loader, std::string_view text, std::vector<EventResult> items) {
  auto line_index = std::make_shared<const LineIndex>(text);
  loader::stream::EventStream stream(std::move(items));
  LoadState state(loader, std::move(line_index), stream);
  return state.run();
}

namespace loader {

LoadResult load(std::string_view text) { return Loader{}.load(text); }

} // namespace loader
} // namespace yaml_parser
