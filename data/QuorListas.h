#pragma once
// Listas de consulta como dados: os itens (texto e ID) que as telas põem nos
// seus combos.
#include <QList>
#include <QString>

struct TItemLista {
    QString Texto;
    int Objeto = 0;
    bool operator==(const TItemLista&) const = default;
};
using TListaItens = QList<TItemLista>;

// Conteúdo de um combo lido do banco: os itens (texto e ID) e o item que
// fica escolhido depois de a tela pôr os itens no combo.
struct TListaCombo {
    enum class TInicio {
        Primeiro, // o primeiro item (quando há itens)
        Nenhum,   // nenhum item escolhido
        Texto,    // o item de Texto, achado como LocalizaCombo acha
        Anterior, // o item que o combo tinha antes, achado pelo código (ID); na primeira carga, pelo texto
        ID,       // o item de ID, como SelecionaComboID
    };
    TListaItens Itens;
    // false: os itens entram depois dos que o combo já tem.
    bool Limpa = true;
    TInicio Inicio = TInicio::Primeiro;
    QString Texto;
    int ID = 0;
    // Lista de nomes (municípios): a busca por letras no combo, aberto ou
    // fechado, acha o nome digitado com ou sem acento e nunca fica num item
    // que não comece com tudo o que foi digitado.
    bool BuscaPorNome = false;
};
