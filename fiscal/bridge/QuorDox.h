#pragma once
// Ponte fiscal (global Dox): o programa configura e aciona os componentes
// fiscais por aqui.
class IDoxTools {
public:
    virtual ~IDoxTools() = default;
};

class TDoxTools final : public IDoxTools {
public:
    TDoxTools() = default;
};

