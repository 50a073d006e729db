#pragma once
// Tela das novidades (tela 54): as versões publicadas do sistema, da mais nova
// para a mais antiga, com as alterações de cada uma numa árvore colorida pelo
// tipo (novo, melhoria, correção), a caixa de busca que filtra a árvore e o
// detalhe do item escolhido.
#include "widgets/view.padrao.h"

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TBotao;

class TChangeLogView : public TPadraoView {
    Q_OBJECT
public:
    explicit TChangeLogView(QWidget* dono = nullptr);
    ~TChangeLogView() override;

    int GetID() override { return m_id; }
    void SetID(int id) override { m_id = id; }
    int GetModo() override { return m_modo; }
    void SetModo(int modo) override { m_modo = modo; }
    void Iniciar() override;

    // Tipos de item.
    enum TTipoItem { tiNovo = 0, tiMelhoria = 1, tiCorrecao = 2 };
    // Rótulo do tipo na árvore ("Novo", "Melhoria", "Correção") e a cor do título.
    static QString RotuloTipo(int tipo);
    static QColor CorTipo(int tipo);

    // Detalhe de um item e o seu tipo.
    struct TDetalhe {
        QString Texto;
        int Tipo = tiMelhoria;
    };

    // --- componentes ---
    QLabel* LabelTitulo = nullptr;
    TBotao* btnFechar = nullptr;
    QLabel* LabelVersao = nullptr;
    QTreeWidget* TreeAlteracoes = nullptr;
    QLineEdit* EditFiltro = nullptr;
    QPlainTextEdit* MemoDetalhe = nullptr;

    // Um detalhe por item, na ordem em que foram adicionados.
    QList<TDetalhe> Detalhes;
    // Nó da versão que recebe os próximos itens.
    QTreeWidgetItem* NoVersaoAtual = nullptr;

    void Carrega();
    void AdicionaNotas();
    void AdicionaVersao(const QString& versao, const QString& data);
    void AdicionaItem(int tipo, const QString& titulo, const QString& texto);
    void AdicionaNovo(const QString& titulo, const QString& texto);
    void AdicionaMelhoria(const QString& titulo, const QString& texto);
    void AdicionaCorrecao(const QString& titulo, const QString& texto);
    // Tipo do item do nó; 1 sem nó, num nó de versão ou com posição inválida.
    int TipoDoItem(QTreeWidgetItem* no) const;

    void TreeAlteracoesSelectionChanged();
    // Nó visível anterior / seguinte (o primeiro quando nenhum está escolhido);
    // a janela principal chama pelas setas.
    Q_INVOKABLE void SelecionaAnterior();
    Q_INVOKABLE void SelecionaProximo();
    Q_INVOKABLE void btnFecharClick();

    // Filtro da árvore: ficam os nós cujo texto contém o texto digitado (sem
    // diferença de maiúsculas) e as versões desses nós; vazio mostra tudo.
    void AplicaFiltro(const QString& filtro);

protected:
    bool event(QEvent* evento) override;

private:
    void AplicaCores(QTreeWidgetItem* no);
    // Depois do estilo comum: árvore sem cabeçalho, detalhe e busca em
    // maiúsculas e minúsculas.
    void AjustaEstilo();
    int m_id = 0;
    int m_modo = 0;
};
