#!/usr/bin/env python3
"""Writes the parser benchmark's inputs into a folder: Kubernetes-style block manifests, one
JSON-like flow document and a comment-heavy file, each about the given size. The output depends
only on the size (fixed random seed), so runs compare like with like; no data is downloaded.

Usage: generate_inputs.py OUT_DIR [--mib N]
"""

import argparse
import os
import random

APPS = ["cart", "checkout", "catalog", "search", "payments", "auth", "mailer", "reports"]
TEAMS = ["shop", "platform", "data", "identity"]
IMAGES = ["registry.example.com/{}:1.{}.{}", "ghcr.io/example/{}:v{}.{}"]


def deployment(rng, i):
    app = rng.choice(APPS)
    name = f"{app}-{i}"
    port = rng.choice([8080, 8443, 9090, 3000])
    image = rng.choice(IMAGES).format(app, rng.randrange(30), rng.randrange(10))
    env = "".join(
        f"            - name: {key}\n"
        f"              value: \"{rng.randrange(10**6)}\"\n"
        for key in rng.sample(["LOG_LEVEL", "TIMEOUT_MS", "POOL_SIZE", "REGION", "FEATURE_FLAGS"], 3)
    )
    return (
        "---\n"
        "apiVersion: apps/v1\n"
        "kind: Deployment\n"
        "metadata:\n"
        f"  name: {name}\n"
        "  namespace: production\n"
        "  labels:\n"
        f"    app.kubernetes.io/name: {name}\n"
        f"    app.kubernetes.io/part-of: \"{rng.choice(TEAMS)}\"\n"
        "    app.kubernetes.io/managed-by: helm\n"
        "  annotations:\n"
        "    description: >\n"
        f"      Serves the {app} API for the storefront and\n"
        "      scales with the traffic of the whole region.\n"
        "spec:\n"
        f"  replicas: {rng.randrange(1, 12)}\n"
        "  selector:\n"
        "    matchLabels:\n"
        f"      app: {name}\n"
        "  template:\n"
        "    metadata:\n"
        "      labels:\n"
        f"        app: {name}\n"
        "    spec:\n"
        "      containers:\n"
        f"        - name: {app}\n"
        f"          image: '{image}'\n"
        f"          args: [\"--port\", \"{port}\", \"--verbose\"]\n"
        "          ports:\n"
        f"            - containerPort: {port}\n"
        "              protocol: TCP\n"
        "          env:\n"
        f"{env}"
        "          readinessProbe:\n"
        "            httpGet:\n"
        "              path: /healthz\n"
        f"              port: {port}\n"
        "            periodSeconds: 10\n"
        "          resources:\n"
        f"            limits: {{cpu: {rng.randrange(1, 20) * 100}m, memory: {rng.choice([128, 256, 512])}Mi}}\n"
        "            requests:\n"
        "              cpu: 100m\n"
        "              memory: 64Mi\n"
        "      volumes:\n"
        "        - name: config\n"
        "          configMap:\n"
        f"            name: {name}-config\n"
        "---\n"
        "apiVersion: v1\n"
        "kind: ConfigMap\n"
        "metadata:\n"
        f"  name: {name}-config\n"
        "data:\n"
        "  settings.ini: |\n"
        "    [server]\n"
        f"    port = {port}\n"
        f"    workers = {rng.randrange(1, 64)}\n"
        "\n"
        "    [cache]\n"
        "    enabled = true\n"
        f"  owner: {rng.choice(TEAMS)}-team\n"
    )


def flow_item(rng, i):
    tags = ", ".join(f"\"{t}\"" for t in rng.sample(["new", "sale", "eco", "bulk", "gift"], 3))
    return (
        f"  {{\"id\": {i}, \"name\": \"item {i}\", \"tags\": [{tags}], "
        f"\"price\": {rng.randrange(100, 100000) / 100}, \"active\": {rng.choice(['true', 'false'])}, "
        f"\"owner\": {{\"first\": \"Ada\", \"last\": \"Lovelace\", \"id\": null}}}}"
    )


def comment_section(rng, i):
    return (
        f"# Section {i}: the settings below control the behaviour of part {i}.\n"
        "# They are documented at length because people read this file more\n"
        "# often than they change it.\n"
        f"section{i}:\n"
        "  # enabled switches the part on\n"
        f"  enabled: {rng.choice(['true', 'false'])} # trailing note\n"
        f"  level: {rng.randrange(100)}   # another note\n"
        "  # the hosts, one per line\n"
        "  hosts:\n"
        f"    - host-{rng.randrange(1000)}.example.com  # primary\n"
        f"    - host-{rng.randrange(1000)}.example.com  # fallback\n"
        "\n"
    )


def build(make, target, rng, head="", sep="", tail=""):
    parts = [head]
    size = len(head) + len(tail)
    i = 0
    while size < target:
        part = (sep if i else "") + make(rng, i)
        parts.append(part)
        size += len(part)
        i += 1
    parts.append(tail)
    return "".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_dir")
    parser.add_argument("--mib", type=float, default=4.0, help="size of each input in MiB")
    args = parser.parse_args()
    target = int(args.mib * (1 << 20))
    os.makedirs(args.out_dir, exist_ok=True)
    inputs = {
        "kubernetes_manifests.yaml": build(deployment, target, random.Random(1)),
        "flow_document.yaml": build(flow_item, target, random.Random(2), head="{\"items\": [\n",
                                    sep=",\n", tail="\n]}\n"),
        "comment_heavy.yaml": build(comment_section, target, random.Random(3)),
    }
    for name, text in inputs.items():
        path = os.path.join(args.out_dir, name)
        # Write through a temporary name so an interrupted run never leaves a short input behind.
        with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
