#pragma once
// Modelo de produtos: a única porta da tabela PRODUTOS para as telas de
// produtos e o serviço de produtos do resto do sistema (caixa, mesas, notas,
// entrada por XML): busca, procura por código e por etiqueta de balança,
// código sugerido, carga, gravação com controle de versão, ajuste de estoque e
// cadastro rápido.
//
// Uma instância vale para uma cadeia de chamadas: NovoProdutoModel, os
// Definir... e uma operação. Cada operação que toca no banco usa o seu
// próprio TQuorDB. Os dados vão para o conjunto em memória do chamador
// (QStandardItemModel: uma coluna por campo, cabeçalho = nome do campo,
// valores no papel Qt::EditRole; dinheiro e quantidades como Currency), que
// perde o que tinha.
#include "data/QuorListas.h"
#include "masterdata/dbo.produto.h"
#include "platform/Currency.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QStandardItemModel;

class IProdutoModel {
public:
    virtual ~IProdutoModel() = default;

    // Itens "DESCR" com o ID como valor associado; com `todos`, antes o item
    // "TODOS" com valor 0. Não limpa o combo; seleciona o primeiro item.
    virtual TListaCombo CarregaComboBoxGrupo(bool todos) = 0;
    // Carrega a lista de produtos numa thread; volta na hora. Precisa de um
    // produto definido (o grupo e ATIVO dele são o filtro).
    virtual void getEmSegundoPlano(QStandardItemModel* dados, const QStringList& colunas) = 0;
    // Busca dos diálogos de busca: só ativos, no máximo `limite` linhas; quem
    // tem código ou código de barras igual ao texto vem primeiro.
    virtual void getBusca(QStandardItemModel& dados, const QStringList& colunas, int limite) = 0;
    // Produtos ativos cujo CPROD, CBARRA (até 30 caracteres) ou CEAN (até 14)
    // é igual ao código ou ao código alternativo. Código com mais de 60
    // caracteres: nada é feito e `dados` fica como estava.
    virtual void getPorCodigo(const QString& codigo, QStandardItemModel& dados, const QString& codigoAlternativo) = 0;
    // Lê uma etiqueta de balança (EAN-13 com o código do produto e o preço
    // ou o peso). Conteúdo 2: peso (valor / 1000); outro: preço (valor / 100).
    virtual bool DecodificaBalanca(const QString& codigo, const QString& prefixo, int digitosCodigo,
                                   int digitosValor, int conteudo, QString& codigoProduto, Currency& valor) = 0;
    // Etiqueta de balança pelas configurações da empresa. 0: não é etiqueta de
    // balança (ou o produto não é de balança); 1: produto e quantidade
    // preenchidos; 2: código não cadastrado, inativo ou repetido; 3: produto
    // achado mas com preço de venda zero.
    virtual int getPorCodigoBalanca(const QString& codigo, std::shared_ptr<IProduto>& produto,
                                    Currency& quantidade) = 0;

    // 1 inclui, 2 altera, 3 desativa, 4 reativa.
    virtual IProdutoModel& DefinirOperacao(int operacao) = 0;
    // 1 XPROD, 2 CPROD, 3 ID_GRUPO, 4 NCM, 5 ESTOQUE, 6 DATA_CADASTRO,
    // 7 DATA_ALTERACAO; outro código não muda a ordem.
    virtual IProdutoModel& DefinirOrdem(int ordem) = 0;
    // 0 ascendente, outro valor descendente.
    virtual IProdutoModel& DefinirDirecao(int direcao) = 0;
    // 1 estoque < 0, 2 = 0, 3 > 0, 4 abaixo do mínimo; outro código não muda.
    virtual IProdutoModel& DefinirFiltroEstoque(int filtro) = 0;
    virtual IProdutoModel& DefinirBusca(const QString& busca) = 0;

    // Outro produto já tem o valor na coluna (a operação definida decide se
    // o próprio ID é ignorado).
    virtual bool ExisteValor(const QString& coluna, const QString& valor, int id) = 0;
    // Código interno sugerido para o produto do ID (0 = novo). Defina antes a
    // operação (1 ou 2).
    virtual void GeraCPROD(const QString& codigoDigitado, int id, QString& codigo) = 0;
    virtual IProdutoModel& DefinirProduto(std::shared_ptr<IProduto> produto) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Linhas de PRODUTOS, ativas ou não.
    virtual int TotalRegistros() = 0;
    // Produto do ID com grupo, fornecedor e regra fiscal. Acha inativos; um ID
    // que não existe dá um produto vazio com esse ID.
    virtual void find(int id, std::shared_ptr<IProduto>& produto) = 0;
    // Os produtos dos IDs, na mesma ordem e como find os devolve, lidos numa
    // conexão só, com a consulta preparada uma vez.
    virtual void findTodos(const std::vector<int>& ids, std::vector<std::shared_ptr<IProduto>>& produtos) = 0;
    // Soma o delta ao estoque guardado, num só comando.
    virtual bool AjustaEstoque(int id, Currency delta) = 0;
    // Regra fiscal do produto ativo mais novo (fora o ID) com o mesmo NCM e
    // CEST; 0 quando não há.
    virtual int UltimaTribPorNCMCest(const QString& ncm, const QString& cest, int id) = 0;
    // Lista de compras para o relatório "compras.lrf": produtos ativos com
    // mínimo acima de zero e estoque no mínimo ou abaixo, por fornecedor, com
    // os totais do fornecedor e gerais. Conjunto de vinte campos de texto,
    // refeito do zero. Fornecedor 0 ou menos: todos.
    virtual void getListaCompras(QStandardItemModel& dados, int idFornecedor) = 0;
    // Produtos ativos com o mesmo NCM (8 dígitos) e CEST (7 dígitos); CEST
    // vazio acha os produtos sem CEST.
    virtual void getPorNCMCest(QStandardItemModel& dados, const QString& ncm, const QString& cest) = 0;
    // Produtos ativos da regra fiscal.
    virtual void getPorTrib(QStandardItemModel& dados, int idTrib) = 0;
    // Dá a regra fiscal aos produtos da lista (IDs em texto; o que não é
    // número positivo é pulado), no máximo 500 por comando, numa só
    // transação. Devolve quantos IDs foram aplicados (0 num conflito).
    virtual int AtribuiTrib(const QStringList& ids, int idTrib) = 0;
    // Arquivo de itens da balança (ToledoMGV5/TXITENS.TXT na pasta do
    // programa) com os produtos ativos de balança. O nome sai sempre; a
    // quantidade é a de registros gravados.
    virtual bool GerarArquivoBalanca(QString& arquivo, int& quantidade) = 0;
    virtual bool cadastraRapido(const QString& codigo, const QString& descricao, const QString& ncm,
                                const QString& cest, const QString& unidade, Currency venda, int idTrib,
                                int& id) = 0;
};

std::shared_ptr<IProdutoModel> NovoProdutoModel();

class TQuorDB;
// IProdutoModel::findTodos na transação do db do chamador (usa db.Query; não
// confirma). Erro do banco: desfaz a transação e lança, como findTodos.
void ProdutosCompletos(TQuorDB& db, const std::vector<int>& ids, std::vector<std::shared_ptr<IProduto>>& produtos);

// ---------------------------------------------------------------------------
// Fim da carga em segundo plano: o que o modelo precisa da janela principal.
// A janela principal registra a sua ligação; sem ela, o resultado é
// descartado como se o usuário tivesse saído da lista.
class IJanelaListaProdutos {
public:
    virtual ~IJanelaListaProdutos() = default;
    // A janela ainda mostra a lista de produtos (tela 8) e `destino` é o
    // conjunto de dados dessa tela?
    virtual bool ListaProdutosMostrando(const QStandardItemModel* destino) = 0;
    // As linhas chegaram ao destino (DadosCarregados da lista de produtos).
    virtual void ListaProdutosCarregada() = 0;
    // Desliga a camada "Carregando" da janela principal.
    virtual void DesligaCarregando() = 0;
};
void DefineJanelaListaProdutos(std::shared_ptr<IJanelaListaProdutos> janela);

// Fila de etiquetas de gôndola de um produto novo (quando ETIQUETA_AUTO está
// ligada). O modelo de etiquetas se registra aqui; sem registro, uma fila
// mínima grava a linha em ETIQUETAS. Nunca deve lançar.
using TFilaEtiquetaProduto = std::function<void(const std::shared_ptr<IProduto>& produto)>;
void DefineFilaEtiquetaProduto(TFilaEtiquetaProduto fila);
