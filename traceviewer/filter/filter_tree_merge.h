// Merging a producer's filter tree into the one the viewer keeps: every
// category node the producer names replaces the node at its path
// ("/class/instance/number"); nodes only the kept tree has stay.
#pragma once

class ZcomContainer;

void MergeFilterTree(const ZcomContainer& fetched, ZcomContainer& kept);
