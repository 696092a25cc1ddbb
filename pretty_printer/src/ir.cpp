#include "pretty_printer/ir.hpp"

#include <type_traits>

namespace pretty_printer {

Doc Doc::clone() const {
  // Deep copy without recursion on the call stack: rebuild the tree with an explicit stack of
  // (source, destination) pairs, since a `Doc` can nest as deep as the document it describes.
  Doc root;
  std::vector<std::pair<const Doc*, Doc*>> work{{this, &root}};
  while (!work.empty()) {
    const Doc* src = work.back().first;
    Doc* dst = work.back().second;
    work.pop_back();
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, Text> || std::is_same_v<T, HardLine> ||
                        std::is_same_v<T, Line>) {
            dst->kind = c;
          } else if constexpr (std::is_same_v<T, Indent> || std::is_same_v<T, Group>) {
            T copy{std::make_unique<Doc>()};
            Doc* child = copy.child.get();
            dst->kind = std::move(copy);
            work.emplace_back(c.child.get(), child);
          } else if constexpr (std::is_same_v<T, Concat>) {
            Concat copy;
            copy.parts.resize(c.parts.size());
            dst->kind = std::move(copy);
            auto& parts = std::get<Concat>(dst->kind).parts;
            for (std::size_t i = 0; i < parts.size(); ++i)
              work.emplace_back(&c.parts[i], &parts[i]);
          } else {
            FlatAlt copy{std::make_unique<Doc>(), std::make_unique<Doc>()};
            Doc* flat = copy.flat.get();
            Doc* broken = copy.broken.get();
            dst->kind = std::move(copy);
            work.emplace_back(c.flat.get(), flat);
            work.emplace_back(c.broken.get(), broken);
          }
        },
        src->kind);
  }
  return root;
}

namespace ir {

Doc join(const Doc& separator, std::vector<Doc> docs) {
  Doc::Concat out;
  if (docs.empty())
    return Doc(std::move(out));
  out.parts.reserve(docs.size() * 2 - 1);
  for (std::size_t i = 0; i < docs.size(); ++i) {
    if (i > 0)
      out.parts.push_back(separator.clone());
    out.parts.push_back(std::move(docs[i]));
  }
  return Doc(std::move(out));
}

Doc group(Doc doc) { return Doc(Doc::Group{std::make_unique<Doc>(std::move(doc))}); }

Doc indent(Doc doc) { return Doc(Doc::Indent{std::make_unique<Doc>(std::move(doc))}); }

Doc flat_alt(Doc flat, Doc broken) {
  return Doc(Doc::FlatAlt{std::make_unique<Doc>(std::move(flat)),
                          std::make_unique<Doc>(std::move(broken))});
}

} // namespace ir
} // namespace pretty_printer
