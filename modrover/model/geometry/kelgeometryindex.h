#pragma once
// The numbering of a solid's vertices and edges as written to a model file: edges in the order
// their forward uses are met, vertices in order of first appearance as edge ends. Numbers are
// 1-based; 0 means "not in the list".

#include <unordered_map>
#include <vector>

class KelGLVertex;
class KelGLEdge;

class KelGeometryIndex {
public:
    // Adds the edge (once) and its vertices (each once).
    void AddEdge(KelGLEdge* edge);
    int VertexNumber(const KelGLVertex* v) const;
    int EdgeNumber(const KelGLEdge* e) const;
    const std::vector<KelGLVertex*>& Vertices() const { return vertices_; }
    const std::vector<KelGLEdge*>& Edges() const { return edges_; }

private:
    void AddVertex(KelGLVertex* v);

    std::vector<KelGLVertex*> vertices_;
    std::vector<KelGLEdge*> edges_;
    std::unordered_map<const KelGLVertex*, int> vertexNumber_;
    std::unordered_map<const KelGLEdge*, int> edgeNumber_;
};
