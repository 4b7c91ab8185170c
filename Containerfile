# An image with ortlan-compare for CI jobs and Kubernetes, built from the
# Debian package that ./scripts/package.sh makes:
#   ./scripts/package.sh
#   podman build -t registry.example/ortlan:latest -f Containerfile .
#   podman run --rm -v "$PWD:/work" -w /work registry.example/ortlan:latest expected.png actual.png
# (docker build works the same way.) Only the package goes into the build
# context (.dockerignore).
FROM docker.io/library/debian:12-slim

COPY build/ortlan_*_amd64.deb /tmp/
# The package's recommendations (a Japanese font, Qt's Japanese texts) serve
# the window, which has no screen here.
RUN apt-get update \
 && apt-get install -y --no-install-recommends /tmp/ortlan_*_amd64.deb \
 && rm -rf /var/lib/apt/lists/* /tmp/ortlan_*_amd64.deb \
 && ortlan-compare --version

ENTRYPOINT ["ortlan-compare"]
CMD ["--help"]
