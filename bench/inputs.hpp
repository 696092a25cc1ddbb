// Deterministic benchmark inputs, generated in memory (no downloaded data): Kubernetes-style
// block manifests, a JSON-like flow document and a comment-heavy file, each about `bytes` long;
// and the files generate_inputs.py writes into the build folder.
#pragma once

#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace bench_inputs {

/// The generated input file `name`, read once per process; empty when the file is missing.
/// "kubernetes_manifests_1mib.yaml" and "kubernetes_manifests_10mib.yaml" are the manifests cut
/// to 1 MiB and repeated to 10 MiB, each ending on a whole document.
inline const std::string& generated_file(const std::string& name) {
  static std::map<std::string, std::string> cache;
  auto [it, fresh] = cache.try_emplace(name);
  if (!fresh)
    return it->second;
  const auto resized = [&](std::size_t bytes) {
    const std::string& whole = generated_file("kubernetes_manifests.yaml");
    if (whole.empty())
      return;
    std::string& text = it->second;
    while (text.size() < bytes)
      text += whole;
    text.resize(bytes);
    text.resize(text.rfind("\n---\n") + 1);
  };
  if (name == "kubernetes_manifests_1mib.yaml") {
    resized(std::size_t{1} << 20);
  } else if (name == "kubernetes_manifests_10mib.yaml") {
    resized(std::size_t{10} << 20);
  } else {
    std::ifstream in(std::string(KAVEX_BENCH_INPUTS_DIR) + "/" + name, std::ios::binary);
    it->second.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return it->second;
}

/// `count` distinct top-level keys, each with small flow collections below it (three lines a key):
/// `key0000001:\n  sub: [a, b, {c: d}]\n  v: "x1"\n`, ... (200,000 keys make about 8 MB). A text
/// whose root mapping is as long as the text, with two flow-style warnings per key.
inline std::string distinct_keys(int count) {
  std::string out;
  out.reserve(static_cast<std::size_t>(count) * 48);
  for (int i = 1; i <= count; ++i) {
    std::string n = std::to_string(i);
    out += "key";
    out.append(n.size() < 7 ? 7 - n.size() : 0, '0');
    out += n;
    out += ":\n  sub: [a, b, {c: d}]\n  v: \"x";
    out += n;
    out += "\"\n";
  }
  return out;
}

inline std::string kubernetes_manifests(std::size_t bytes) {
  std::string out;
  out.reserve(bytes + 4096);
  for (std::size_t i = 0; out.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    out += "---\n"
           "apiVersion: apps/v1\n"
           "kind: Deployment\n"
           "metadata:\n"
           "  name: service-" +
           n +
           "\n"
           "  namespace: production\n"
           "  labels:\n"
           "    app.kubernetes.io/name: service-" +
           n +
           "\n"
           "    app.kubernetes.io/part-of: \"shop\"\n"
           "  annotations:\n"
           "    description: >\n"
           "      A long folded description of the service\n"
           "      that runs over two lines.\n"
           "spec:\n"
           "  replicas: 3\n"
           "  selector:\n"
           "    matchLabels:\n"
           "      app: service-" +
           n +
           "\n"
           "  template:\n"
           "    spec:\n"
           "      containers:\n"
           "        - name: app\n"
           "          image: 'registry.example.com/service:1." +
           n +
           "'\n"
           "          args: [\"--port\", \"8080\", \"--verbose\"]\n"
           "          ports:\n"
           "            - containerPort: 8080\n"
           "              protocol: TCP\n"
           "          env:\n"
           "            - name: CONFIG\n"
           "              value: |\n"
           "                key=value\n"
           "                other=thing\n"
           "          resources:\n"
           "            limits: {cpu: 500m, memory: 128Mi}\n";
  }
  return out;
}

inline std::string flow_document(std::size_t bytes) {
  std::string out = "{\"items\": [\n";
  out.reserve(bytes + 4096);
  for (std::size_t i = 0; out.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    out += "  {\"id\": " + n + ", \"name\": \"item " + n +
           "\", \"tags\": [\"a\", \"b\", \"c\"], \"price\": 12.5, \"active\": true, "
           "\"owner\": {\"first\": \"Ada\", \"last\": \"Lovelace\"}},\n";
  }
  out += "  {}\n]}\n";
  return out;
}

inline std::string comment_heavy(std::size_t bytes) {
  std::string out;
  out.reserve(bytes + 4096);
  for (std::size_t i = 0; out.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    out += "# Section " + n + ": the settings below control the behaviour of part " + n +
           ".\n"
           "# They are documented at length because people read this file.\n"
           "section" +
           n +
           ":\n"
           "  # enabled switches the part on\n"
           "  enabled: true # trailing note\n"
           "  level: " +
           n +
           "   # another note\n"
           "\n";
  }
  return out;
}

} // namespace bench_inputs
