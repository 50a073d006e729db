#pragma once
// Dados de um evento da NF-e (carta de correção, cancelamento, manifestação,
// EPEC, comprovante de entrega, eventos da reforma tributária...) e o
// resultado devolvido pela autoridade para cada evento.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/nfe/DoxDFeRTCClasses.h"
#include "fiscal/nfe/pcnConversaoNFe.h"
#include "platform/Currency.h"
#include "platform/DoxObjectList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Namespace do leiaute da NF-e.
inline const QString NFeNameSpaceURI = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// Texto fixo das condições de uso da carta de correção (525 caracteres).
const QString& CondicaoUsoCCe();
// Descrição do tipo de evento ("Cancelamento", "Carta de Correcao"...); ""
// para os tipos sem descrição.
QString DescricaoEventoNFe(TDoxTipoEvento tipo);
// Os catorze tipos de evento da reforma tributária (112110 a 212120 e 112150).
bool EventoReformaTributaria(TDoxTipoEvento tipo);

class TDestinatario {
public:
    QString UF;
    QString CNPJCPF;
    QString idEstrangeiro;
    QString IE;
};

class TitemPedidoCollectionItem {
public:
    Currency qtdeItem;
    int numItem = 0;
};

using TitemPedidoCollection = TDoxObjectList<TitemPedidoCollectionItem>;

// Lista de autorizados do evento (a do documento fica no modelo da NF-e).
namespace DoxNFeEvento {
class TautXMLCollectionItem {
public:
    QString CNPJCPF;
};
using TautXMLCollection = TDoxObjectList<TautXMLCollectionItem>;
} // namespace DoxNFeEvento

class TdetPagCollectionItem {
public:
    TpcnIndicadorPagamento indPag = TpcnIndicadorPagamento::ipVista;
    TtPag tPag = TtPag::tPag01;
    QString xPag;
    Currency vPag;
    QDate dPag;
    QString CNPJPag;
    QString UFPag;
    QString CNPJIF;
    TtBand tBand = TtBand::tBand01;
    QString cAut;
    QString CNPJReceb;
    QString UFReceb;
};

using TdetPagCollection = TDoxObjectList<TdetPagCollectionItem>;

// --- Itens dos eventos da reforma tributária

class TgIBSgCBS_CredPres {
public:
    double pCredPres = 0;
    double vCredPres = 0;
};

class TgCredPresCollectionItem {
public:
    int nItem = 0;
    double vBCCredPres = 0;
    TgIBSgCBS_CredPres gIBSCredPres;
    TgIBSgCBS_CredPres gCBSCredPres;
    TcCredPres cCredPres = TcCredPres::cpNenhum;
};

class TgControleEstoque {
public:
    double qConsumo = 0;
    QString uConsumo;
};

class TgConsumoCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoque gControleEstoque;
    TDFeReferenciado DFeReferenciado;
};

class TgControleEstoqueZFM {
public:
    double qtde = 0;
    QString unidade;
};

class TgConsumoZFMCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoqueZFM gControleEstoque;
};

class TgControleEstoquePerecimento {
public:
    double qPerecimento = 0;
    QString uPerecimento;
};

class TgPerecimentoCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoquePerecimento gControleEstoque;
};

class TgControleEstoquePerecimentoForn {
public:
    double qPerecimento = 0;
    QString uPerecimento;
    double vCBS = 0;
    double vIBS = 0;
};

class TgPerecimentoFornCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoquePerecimentoForn gControleEstoque;
};

class TgControleEstoqueImobilizacao {
public:
    double qImobilizado = 0;
    QString uImobilizado;
};

class TgImobilizacaoCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoqueImobilizacao gControleEstoque;
};

class TgControleEstoqueComb {
public:
    double qComb = 0;
    QString uComb;
};

class TgConsumoCombCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoqueComb gControleEstoque;
};

class TgCreditoCollectionItem {
public:
    int nItem = 0;
    double vCredIBS = 0;
    double vCredCBS = 0;
};

class TgControleEstoqueItemNaoFornecido {
public:
    double qNaoFornecida = 0;
    QString uNaoFornecida;
};

class TgItemNaoFornecidoCollectionItem {
public:
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TgControleEstoqueItemNaoFornecido gControleEstoque;
};

using TgCredPresCollection = TDoxObjectList<TgCredPresCollectionItem>;
using TgConsumoCollection = TDoxObjectList<TgConsumoCollectionItem>;
using TgConsumoZFMCollection = TDoxObjectList<TgConsumoZFMCollectionItem>;
using TgPerecimentoCollection = TDoxObjectList<TgPerecimentoCollectionItem>;
using TgPerecimentoFornCollection = TDoxObjectList<TgPerecimentoFornCollectionItem>;
using TgImobilizacaoCollection = TDoxObjectList<TgImobilizacaoCollectionItem>;
using TgConsumoCombCollection = TDoxObjectList<TgConsumoCombCollectionItem>;
using TgCreditoCollection = TDoxObjectList<TgCreditoCollectionItem>;
using TgItemNaoFornecidoCollection = TDoxObjectList<TgItemNaoFornecidoCollectionItem>;

// --- Detalhe do evento

class TDetEvento {
public:
    QString descEvento;
    QString xCorrecao;
    // Condições de uso da carta de correção: vazio (nunca informado, ou
    // informado vazio) vale o texto fixo de CondicaoUsoCCe().
    QString xCondUso() const;
    void SetxCondUso(const QString& valor) { m_xCondUso = valor; }
    QString nProt;
    QString xJust;
    int cOrgaoAutor = 0;
    TtpAutor tpAutor = TtpAutor::tpAutor1;
    QString verAplic;
    QDateTime dhEmi;
    TTipoNFe tpNF = TTipoNFe::tnEntrada;
    QString IE;
    TDestinatario dest;
    Currency vNF;
    Currency vICMS;
    Currency vST;
    TitemPedidoCollection itemPedido;
    QString idPedidoCancelado;
    QString chNFeRef;
    QDateTime dhEntrega;
    QString nDoc;
    QString xNome;
    double latGPS = 0;
    double longGPS = 0;
    QString hashComprovante;
    QDateTime dhHashComprovante;
    QString nProtEvento;
    DoxNFeEvento::TautXMLCollection autXML;
    TAutorizacao tpAutorizacao = TAutorizacao::taNaoPermite;
    QDateTime dhTentativaEntrega;
    int nTentativa = 0;
    TtpMotivo tpMotivo = TtpMotivo::tmNaoEncontrado;
    QString xJustMotivo;
    QString hashTentativaEntrega;
    QDateTime dhHashTentativaEntrega;
    // Estado cujo fuso vale para dhTentativaEntrega e dhHashTentativaEntrega.
    QString UF;
    TdetPagCollection detPag;
    QString tpEventoAut;
    TgCredPresCollection gCredPres;
    TgConsumoCollection gConsumo;
    TgPerecimentoCollection gPerecimento;
    TgImobilizacaoCollection gImobilizacao;
    TgConsumoCombCollection gConsumoComb;
    TgCreditoCollection gCredito;
    TIndAceitacao indAceitacao = TIndAceitacao::iaNaoAceite;
    TgConsumoZFMCollection gConsumoZFM;
    TgPerecimentoFornCollection gPerecimentoForn;
    TgItemNaoFornecidoCollection gItemNaoFornecido;
    QDate dPrevEntrega;

private:
    QString m_xCondUso;
};

// --- Um evento

class TInfEvento {
public:
    QString Id;  // "ID" + código do evento + chave + sequência (2 dígitos)
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString CNPJ;  // CNPJ ou CPF do autor
    // Órgão: o guardado, ou, quando 0, os dois primeiros caracteres da chave
    // (0 quando não são dígitos).
    int cOrgao() const;
    void SetcOrgao(int valor) { m_cOrgao = valor; }
    QString chNFe;
    QDateTime dhEvento;
    TDoxTipoEvento tpEvento = TDoxTipoEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString verEvento;
    TDetEvento detEvento;

    // Código de seis dígitos do tipo ("110111").
    QString TipoEvento() const;
    // Descrição do tipo (DescricaoEventoNFe).
    QString DescEvento() const { return DescricaoEventoNFe(tpEvento); }

private:
    int m_cOrgao = 0;
};

// --- Resultado de um evento

class TRetchNFePendCollectionItem {
public:
    QString chNFePend;
};

using TRetchNFePendCollection = TDoxObjectList<TRetchNFePendCollectionItem>;

class TRetInfEvento {
public:
    QString Id;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chNFe;
    TDoxTipoEvento tpEvento = TDoxTipoEvento::teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;  // CNPJ do destinatário, ou o CPF quando não há CNPJ
    QString emailDest;
    int cOrgaoAutor = 0;
    QDateTime dhRegEvento;
    QString nProt;
    TRetchNFePendCollection chNFePend;
    QString NomeArquivo;  // arquivo do evento processado salvo (não vem do XML)
    QString XML;          // o XML deste resultado
};
