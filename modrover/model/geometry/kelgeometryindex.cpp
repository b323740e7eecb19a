/*
 * Numbers edges and their end vertices in the order they are added, keeping each list in step with
 * a map from pointer to position.
 */
#include "kelgeometryindex.h"

#include "kelgledge.h"

void KelGeometryIndex::AddVertex(KelGLVertex* v) {
    if (v == nullptr || vertexNumber_.count(v) != 0)
        return;
    // The push comes first so that the new size is the 1-based number.
    vertices_.push_back(v);
    vertexNumber_.emplace(v, static_cast<int>(vertices_.size()));
}

void KelGeometryIndex::AddEdge(KelGLEdge* edge) {
    if (edge == nullptr || edgeNumber_.count(edge) != 0)
        return;
    edges_.push_back(edge);
    edgeNumber_.emplace(edge, static_cast<int>(edges_.size()));
    // Start goes before end: edge A-B numbers A 1 and B 2, then edge B-C adds only C, as 3.
    AddVertex(edge->Start());
    AddVertex(edge->End());
}

int KelGeometryIndex::VertexNumber(const KelGLVertex* v) const {
    const auto it = vertexNumber_.find(v);
    return it == vertexNumber_.end() ? 0 : it->second;
}

int KelGeometryIndex::EdgeNumber(const KelGLEdge* e) const {
    const auto it = edgeNumber_.find(e);
    return it == edgeNumber_.end() ? 0 : it->second;
}
