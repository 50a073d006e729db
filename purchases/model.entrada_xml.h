#pragma once
// Entrada de estoque por XML de NF-e de fornecedor.
//
// A importação transforma o XML (arquivo escolhido pelo usuário ou o XML de
// um documento baixado da distribuição) numa entrada "A lançar": uma linha em
// ENTRADA_XML e uma por item em ENTRADA_XML_ITENS, cada item já casado, quando
// dá, com um produto do cadastro (pelo vínculo do fornecedor ou pelo código de
// barras), com o fracionamento aprendido reaplicado ou marcado para conferir,
// e os itens de CFOP que não é compra (ou já ignorados antes) ignorados.
// Importar não mexe em estoque, custo nem preço.
//
// Dar entrada no estoque soma a quantidade de cada item ao estoque do produto
// e troca o custo do produto pelo custo do item; o estorno tira as
// quantidades de volta (custo e venda ficam). Só a entrada "A lançar" é
// excluída.
#include "platform/Currency.h"
#include "purchases/dbo.dfe_retorno.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class QStandardItemModel;
class TQuorDB;

// Resultado da importação de uma nota.
struct TRetornoEntradaXml {
    bool Sucesso = false;            // a nota entrou
    int ID = 0;                      // ENTRADA_XML.ID criado
    int Modelo = 0;
    int Serie = 0;
    int NNF = 0;
    QString Chave;                   // 44 dígitos
    int CStat = 0;                   // do protocolo ligado ao documento; 0 sem protocolo
    bool SemProtocolo = false;
    // A situação veio da palavra da SEFAZ (a resposta assinada por ela, ou a
    // entrega pela distribuição); sem isso a nota entra "a confirmar".
    bool Confirmada = false;
    QString CNPJEmitente;            // CNPJ/CPF do emitente, só letras e dígitos
    QString RazaoEmitente;
    int IDFornecedor = 0;            // 0 quando não resolvido
    bool FornecedorCadastrado = false;
    int Itens = 0;
    int PorVinculo = 0;
    int PorCodigoBarras = 0;
    int Pendentes = 0;               // sem produto e não ignorados
    int Conferir = 0;                // fracionamento não reaplicado (embalagem mudou)
    int Ignorados = 0;
    Currency VNF;
    QString Mensagem;                // motivo da recusa ou o resumo da importação
};

class IEntradaXmlModel {
public:
    virtual ~IEntradaXmlModel() = default;

    virtual void limpaRetorno(TRetornoEntradaXml& retorno) = 0;
    // Importa o arquivo / o texto XML; o resultado é o Sucesso do registro.
    // Erro do banco ao procurar a chave ou resolver o fornecedor lança EQuor.
    virtual bool importaArquivo(const QString& arquivo, TRetornoEntradaXml& retorno) = 0;
    virtual bool importaXml(const QString& xml, TRetornoEntradaXml& retorno) = 0;
    // O XML completo que a SEFAZ entregou pela distribuição (canal
    // autenticado): o protocolo ligado ao documento conferido é a palavra
    // dela. Passa pelas mesmas conferências da importação do arquivo.
    virtual bool importaDistribuido(const QString& xml, TRetornoEntradaXml& retorno) = 0;

    // A situação da entrada na SEFAZ: a chave e o digest da assinatura
    // conferida (false sem a entrada).
    virtual bool dadosConsulta(int id, QString& chave, QString& digVal) = 0;
    // Grava o que a consulta pela chave respondeu; mensagem diz o que ficou
    // e, para a entrada que já está no estoque, o que fazer com ele. A
    // autorização só vale para a versão guardada (o mesmo digVal): a de outra
    // versão marca a entrada "Outro conteúdo". O cancelamento e a denegação
    // valem para a chave; o protocolo e o registro da autorização ficam, e os
    // do cancelamento vão à parte. false quando nada mudou.
    virtual bool gravaConsulta(int id, const TSituacaoChaveNFe& situacao, QString& mensagem) = 0;

    // Dá entrada no estoque / estorna; recusa com aviso e false.
    virtual bool adicionaEstoque(int id) = 0;
    virtual bool estornaEstoque(int id) = 0;
    // Lista das entradas. Situação: 0 todas, 1 a lançar, 2 no estoque. A
    // busca procura no nome do emitente, na chave, no CNPJ e no número.
    virtual void get(QStandardItemModel& dados, int situacao, const QDate& dataIni, const QDate& dataFim,
                     const QString& busca) = 0;
    // XML guardado; vazio sem a entrada.
    virtual QString getXml(int id) = 0;
    // Exclui uma entrada que não está no estoque; false quando não excluiu.
    virtual bool excluir(int id) = 0;
    // A data mais antiga entre as entradas a lançar; nula quando não há.
    virtual QDate primeiraDataPendente() = 0;
    // As colunas da lista para uma entrada (sem STATUS).
    virtual void getCabecalho(QStandardItemModel& dados, int id) = 0;
    // As entradas que estão no estoque com nota que a SEFAZ cancelou, negou
    // ou autorizou com outro conteúdo: uma linha por entrada.
    virtual QStringList noEstoqueSemValer() = 0;
};

std::shared_ptr<IEntradaXmlModel> NovoEntradaXmlModel();

namespace EntradaXml {
// Maior XML aceito (arquivo ou texto), em bytes.
constexpr qint64 TamanhoMaximoXml = 10 * 1024 * 1024;
// CFOP (só os dígitos, exatamente 4) de remessa, conserto, comodato,
// demonstração, consignação, vasilhame e afins: o item não é compra.
bool CfopNaoCompra(const QString& cfop);
// Custo unitário do item: (vProd - vDesc + vFrete + vSeg + vOutro + vIPI +
// vICMSST) / qtd com 4 casas, a metade para o par; 0 sem quantidade.
// A situação da nota na SEFAZ para a lista e os avisos: "Autorizada",
// "Cancelada", "Denegada" ou "A confirmar" (cStat 0: ninguém confirmou).
QString SituacaoSefaz(int cStat);
// A situação da lista ("SEFAZ") deixa a nota ir ao estoque: nem cancelada,
// nem denegada, nem outro conteúdo.
bool ValeParaEstoque(const QString& situacaoSefaz);
// Na transação de quem chama (sem confirmar nem desfazer): escreve a linha
// da chave em COMPRA_CHAVES. Todo caminho que grava a compra de uma nota ou o
// cancelamento dela passa por aqui antes de ler ou gravar a compra: dois ao
// mesmo tempo na mesma chave batem nessa linha, e o segundo (o erro de
// conflito, ConflitoNaChave) desfaz e refaz tudo, vendo o que o primeiro
// gravou.
void TravaChaveNaTransacao(TQuorDB& db, const QString& chave);
// A falha é a batida na linha da chave (ou noutra linha presa por outra
// transação): refazer tudo.
bool ConflitoNaChave(const std::exception& e);
// Na transação de quem chama (sem confirmar nem desfazer): a chave passa a
// cancelada na linha dela em COMPRA_CHAVES (tomada aqui primeiro), de onde
// nada a tira; as linhas de nota da distribuição da chave ficam canceladas e
// a entrada da chave também, com o protocolo e o registro do cancelamento à
// parte dos da autorização. true quando havia entrada da chave.
bool MarcaCanceladaNaTransacao(TQuorDB& db, const QString& chave, const QString& nProt, const QDateTime& registro);
// A condição SQL "a SEFAZ cancelou a chave" para a coluna (ou o parâmetro)
// dada: a situação única da chave, lida da linha dela em COMPRA_CHAVES, que
// só vai de "não cancelada" a "cancelada". A importação, o lançamento no
// estoque, a lista da distribuição, a lista das entradas e o aviso da
// partida leem esta mesma condição.
QString CondicaoChaveCancelada(const QString& colunaChave);
// O aviso das entradas no estoque com nota que não vale (vazio sem elas):
// o que houve e o que fazer com o estoque delas. Dito na hora em que a
// SEFAZ fala e a cada partida até a entrada ser estornada.
QString AvisoNoEstoqueSemValer(const QStringList& linhas);
// O aviso lido do banco agora (vazio quando não há o que dizer).
QString AvisoNoEstoqueSemValer();
Currency CustoUnitario(Currency vProd, Currency vDesc, Currency vFrete, Currency vSeg, Currency vOutro, Currency vIPI,
                       Currency vICMSST, Currency qtd);
} // namespace EntradaXml
