#pragma once
// Preferências de tela desta máquina (".\Config.ini"): o último filtro da
// lista de produtos e as últimas pastas usadas.
#include <QString>

// Último filtro da lista de produtos, guardado por máquina.
struct TFiltroProduto {
    int Grupo = 0;
    int OrdenarPor = 1;
    int Ordem = 1;
    int Estoque = 0;
    bool operator==(const TFiltroProduto&) const = default;
};

class IConfigPreferencias {
public:
    virtual ~IConfigPreferencias() = default;

    virtual TFiltroProduto GetFiltroProduto() = 0;
    virtual void SetFiltroProduto(const TFiltroProduto& valor) = 0;
    virtual bool FiltroProdutoMudou(const TFiltroProduto& valor) = 0;
    virtual QString GetUltimaPasta() = 0;
    virtual void SetUltimaPasta(const QString& valor) = 0;
    virtual QString GetUltimaPastaExportacao() = 0;
    virtual void SetUltimaPastaExportacao(const QString& valor) = 0;
};
