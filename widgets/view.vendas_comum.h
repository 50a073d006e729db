#pragma once
// Peças comuns das telas do escritório de vendas (lista de vendas, itens,
// parcelas e pagamentos): leitura das células dos conjuntos em memória pelo
// nome do campo, valores digitados com vírgula decimal, os textos "R$ " e a
// grade com títulos, formatos, alinhamento e cores por linha.
#include "platform/Currency.h"

#include <QColor>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QStandardItemModel;
class QTableView;
class QAbstractItemModel;
class QWidget;
class TBotao;

namespace VendasTela {

// Coluna do campo (o nome do campo fica no papel Qt::UserRole do cabeçalho;
// sem ele, no texto do cabeçalho); -1 quando não há.
int Coluna(const QAbstractItemModel* dados, const QString& campo);
// Valor da célula como texto, inteiro ou Currency; vazio/0 sem campo ou linha.
QVariant Celula(const QAbstractItemModel* dados, int linha, const QString& campo);
QString Texto(const QAbstractItemModel* dados, int linha, const QString& campo);
int Inteiro(const QAbstractItemModel* dados, int linha, const QString& campo);
Currency Valor(const QAbstractItemModel* dados, int linha, const QString& campo);
// Troca o valor da célula (as colunas calculadas pela tela).
void DefineCelula(QStandardItemModel* dados, int linha, const QString& campo, const QVariant& valor);
// Soma do campo em todas as linhas.
Currency Soma(const QAbstractItemModel* dados, const QString& campo);
// Linha do registro com esse ID; -1 quando não há.
int LinhaDoID(const QAbstractItemModel* dados, int id, const QString& campo = QStringLiteral("ID"));

// Valor digitado na forma brasileira ("1.234,56", "10,015", "10.5"); 0 quando
// o texto não é número.
Currency LeValor(const QString& texto);
// "R$ 1.234,56".
QString Dinheiro(Currency valor);
// Valor com 2 casas sem milhar ("1234,56"), como as caixas de valor mostram.
QString ValorCaixa(Currency valor);

// Uma coluna da grade.
struct TColunaGrade {
    QString Campo;
    QString Titulo;
    QString Formato; // "#,##0.00", "#,##0.0000" ou vazio
    int Largura = 0; // 0: calculada pela tela
    bool Centro = true;
};

// Cores de uma linha (fundo inválido: cores padrão da grade).
struct TCoresLinha {
    QColor Fundo;
    QColor Texto;
};

// Delegado das grades: datas "dd/mm/aaaa", horas "hh:mm", números no formato
// da coluna, alinhamento e as cores de linha pedidas pela tela.
class TDelegadoVendas : public QStyledItemDelegate {
public:
    TDelegadoVendas(QTableView* grade, const QList<TColunaGrade>& colunas);
    std::function<TCoresLinha(int linha)> CorLinha;
    QString displayText(const QVariant& valor, const QLocale& local) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override;

private:
    QTableView* m_grade;
    QList<TColunaGrade> m_colunas;
};

// Depois de o modelo encher o conjunto: põe os títulos, guarda os nomes dos
// campos, esconde as colunas que a grade não mostra e ordena as mostradas
// como a tabela pede.
void ArrumaGrade(QTableView* grade, QStandardItemModel* dados, const QList<TColunaGrade>& colunas);
// Larguras: as fixas da tabela; as de largura 0 dividem o resto.
void AjustaLarguras(QTableView* grade, const QList<TColunaGrade>& colunas, int resto);
// Linha atual da grade (-1 sem linhas); posiciona na linha dada.
int LinhaAtual(QTableView* grade);
void PosicionaLinha(QTableView* grade, int linha);

// Controles montados do mesmo jeito nas quatro telas.
// Caixa de grupo com o rótulo de um total ("R$ 0,00"), na cor dada.
QLabel* CaixaTotal(QWidget* pai, QBoxLayout* arranjo, const QString& titulo, const QString& nome,
                   const QColor& cor = QColor());
TBotao* Botao(QWidget* pai, const QString& nome, const QString& legenda, const QString& dica,
              std::function<void()> tratador);
QTableView* Grade(QWidget* pai, QStandardItemModel* dados);
QLabel* Titulo(QWidget* pai, const QString& texto);

// ID do item escolhido no combo; 0 sem escolha.
int IDCombo(QComboBox* combo);
// Legenda, dica e imagem do botão de excluir/restaurar conforme "Ativos".
void LegendaExcluir(TBotao* botao, bool ativos, const QString& excluir, const QString& dicaExcluir,
                    const QString& restaurar, const QString& dicaRestaurar);

// Pintura da grade suspensa enquanto o objeto vive (volta também numa exceção).
class TPinturaSuspensa {
public:
    explicit TPinturaSuspensa(QWidget* controle);
    ~TPinturaSuspensa();
    TPinturaSuspensa(const TPinturaSuspensa&) = delete;
    TPinturaSuspensa& operator=(const TPinturaSuspensa&) = delete;

private:
    QWidget* m_controle;
};

} // namespace VendasTela
