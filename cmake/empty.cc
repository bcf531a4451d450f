// Keeps a layer buildable while its folder holds no source yet.
