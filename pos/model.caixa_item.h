#pragma once
// Modelo do carrinho do terminal (CAIXA_ITENS): inclui, altera e exclui linhas
// reservando o estoque, lista, soma e limpa o carrinho. Cada mudança de linha
// e o movimento de estoque dela são uma só transação: ou os dois ficam, ou
// nenhum.
#include "data/QuorConfigPapel.h"
#include "pos/dbo.caixa_item.h"

#include <QStringList>
#include <memory>
#include <optional>

class QStandardItemModel;
class TQuorDB;

class ICaixaItemModel {
public:
    virtual ~ICaixaItemModel() = default;

    // 1 inclui, 2 altera, 3 exclui.
    virtual ICaixaItemModel& DefinirModo(int modo) = 0;
    virtual ICaixaItemModel& DefinirItem(std::shared_ptr<ICaixaItem> item) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Sempre um objeto novo; só os IDs dos sub-objetos são preenchidos.
    virtual void find(int id, std::shared_ptr<ICaixaItem>& item) = 0;
    virtual int Quantidade() = 0;
    // Soma do TOTAL (2 casas, do banco) do carrinho do terminal.
    virtual Currency TotalPDV(int pdv) = 0;
    // Quantas linhas o carrinho do terminal tem; com `total`, a soma do
    // TOTAL delas na mesma leitura. Com `foraDoLimite`, também quantas estão
    // fora dos limites (ItensForaDoLimitePDV), e o total soma só as outras.
    virtual int ItensPDV(int pdv, Currency* total = nullptr, int* foraDoLimite = nullptr) = 0;
    // Linhas gravadas fora dos limites de valor (bancos de antes deles), cujo
    // TOTAL o banco não consegue calcular: só servem para ser excluídas. Na
    // lista (get) o TOTAL delas vem nulo.
    virtual int ItensForaDoLimitePDV(int pdv) = 0;
    // SEQ, ID, ID_PRODUTO, CODIGO, DESCR, VALOR, QTD, DESCONTO, TOTAL,
    // ID_VENDEDOR, VENDEDOR.
    virtual void get(QStandardItemModel& dados, int pdv) = 0;
    // Cancela o carrinho inteiro devolvendo o estoque (com auditoria).
    virtual void limparPDV(int pdv) = 0;
    // Esvazia o carrinho depois da venda (sem estoque e sem auditoria);
    // devolve quantas linhas saíram. Os itens de mesa e de pedido faturados
    // nessas linhas ficam baixados de vez: foram vendidos.
    virtual int esvaziaPDV(int pdv) = 0;
    // Para onde voltam os itens faturados de mesa ou de pedido que estão no
    // carrinho do terminal (só os da linha, com idLinha acima de 0), se as
    // linhas saírem sem fechar a venda: "mesa 05", "pedido nº 2",
    // "orçamento nº 3".
    virtual QStringList OrigensPDV(int pdv, int idLinha = 0) = 0;
    // O cliente (acima de 1) do pedido ou orçamento faturado no carrinho do
    // terminal; 0 quando não há, ou quando há mais de um.
    virtual int ClienteDaOrigemPDV(int pdv) = 0;
    // Linhas do carrinho do terminal que não vieram da mesa (mesa true) ou do
    // pedido dados: as lançadas no caixa e as de outra mesa ou outro pedido.
    // Com 0, o carrinho só tem itens desse dono, e faturar mais dele não
    // mistura dois consumos no mesmo cupom.
    virtual int ItensDeOutraOrigemPDV(int pdv, bool mesa, int dono) = 0;
    // Quantidade (tecla Q) e valor unitário (tecla U) de uma linha do
    // carrinho, gravados com a auditoria da mudança. A linha faturada de uma
    // mesa ou de um pedido não muda no caixa: o item de lá foi faturado
    // inteiro e é o registro do consumo; o aviso manda devolvê-lo com F3 e
    // mudar na origem. false (já avisado) quando nada foi gravado.
    virtual bool AlteraQuantidade(int id, Currency qtd) = 0;
    virtual bool AlteraValorUnitario(int id, Currency valor) = 0;
    // Conexão do chamador: salvar, get, TotalPDV e esvaziaPDV rodam nela e
    // não confirmam nem desfazem (quem chama confirma tudo de uma vez, ou
    // desfaz numa falha); a conferência do caixa aberto de salvar também.
    virtual ICaixaItemModel& DefinirConexao(TQuorDB* db) = 0;
};

class TCaixaItemModel final : public ICaixaItemModel {
public:
    TCaixaItemModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TCaixaItemModel(std::shared_ptr<IConfigSessao> sessao) : Config(std::move(sessao)) {}

    ICaixaItemModel& DefinirModo(int modo) override;
    ICaixaItemModel& DefinirItem(std::shared_ptr<ICaixaItem> item) override;
    bool salvar(int& id) override;
    bool salvar() override;
    void find(int id, std::shared_ptr<ICaixaItem>& item) override;
    int Quantidade() override;
    Currency TotalPDV(int pdv) override;
    int ItensPDV(int pdv, Currency* total = nullptr, int* foraDoLimite = nullptr) override;
    int ItensForaDoLimitePDV(int pdv) override;
    void get(QStandardItemModel& dados, int pdv) override;
    void limparPDV(int pdv) override;
    int esvaziaPDV(int pdv) override;
    QStringList OrigensPDV(int pdv, int idLinha = 0) override;
    int ClienteDaOrigemPDV(int pdv) override;
    int ItensDeOutraOrigemPDV(int pdv, bool mesa, int dono) override;
    bool AlteraQuantidade(int id, Currency qtd) override;
    bool AlteraValorUnitario(int id, Currency valor) override;
    ICaixaItemModel& DefinirConexao(TQuorDB* db) override;

private:
    bool AlteraLinha(int id, const QString& metodo, std::optional<Currency> qtd, std::optional<Currency> valor);

    int FModo = 0;
    std::shared_ptr<ICaixaItem> FItem;
    TQuorDB* FConexao = nullptr;
    // Configurações que a classe lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};

std::shared_ptr<ICaixaItemModel> NovoCaixaItemModel();
