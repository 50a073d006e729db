#pragma once
// Eventos do CT-e: o modelo de um evento (pedido, detalhe e resposta) e o
// documento eventoCTe que escreve o primeiro evento da lista.
#include "fiscal/cte/pcteConversaoCTe.h"
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/engine/DoxXmlWriter.h"
#include "platform/Currency.h"
#include "platform/DoxObjectList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace cte {

struct TInfCorrecaoCollectionItem {
    QString grupoAlterado;
    QString campoAlterado;
    QString valorAlterado;
    int nroItemAlterado = 0;
};
using TInfCorrecaoCollection = TDoxObjectList<TInfCorrecaoCollectionItem>;

struct TInfEspecieEventoCollectionItem {
    TEspecie tpEspecie = TEspecie::teNumerario;
    Currency vEspecie;
};
using TInfEspecieEventoCollection = TDoxObjectList<TInfEspecieEventoCollectionItem>;

struct TInfRemDest {
    QString CNPJCPF;
    QString IE;
    QString UF;
    QString xNome;
};

struct TInfGTVCollectionItem {
    QString nDoc;
    QString id;
    QString serie;
    QString subserie;
    QDate dEmi;
    int nDV = 0;
    Currency qCarga;
    TInfEspecieEventoCollection infEspecie;
    TInfRemDest rem;
    TInfRemDest dest;
    QString placa;
    QString UF;
    QString RNTRC;
};
using TInfGTVCollection = TDoxObjectList<TInfGTVCollectionItem>;

struct TInfEntregaCollectionItem {
    QString chNFe;
};
using TInfEntregaCollection = TDoxObjectList<TInfEntregaCollectionItem>;

// MDF-e dos eventos gerados pela autoridade (só leitura).
struct TMDFeEvento {
    QString chMDFe;
    TModal modal = TModal::mdRodoviario;
    QDateTime dhEmi;
    QString nProt;
    QDateTime dhRecbto;
};

struct TpgtoEvento {
    QString tpMeioPgto;
    QString CNPJReceb;
    QString CNPJBasePSP;
    int nPag = 0;
    QString idTransacao;
};

// Texto fixo da condição de uso da carta de correção.
QString CondicaoUsoCCeCTe();

class TDetEvento {
public:
    QString descEvento;
    QString nProt;
    QString xJust;
    QString xObs;
    Currency vICMS;
    Currency vICMSST;
    Currency vTPrest;
    Currency vCarga;
    TpcteTomador toma = TpcteTomador::tmRemetente;
    QString UF;
    QString CNPJCPF;
    QString IE;
    TModal modal = TModal::mdRodoviario;
    QString UFIni;
    QString UFFim;
    QDateTime dhEmi;
    QString xRegistro;
    QString nDoc;
    TInfCorrecaoCollection infCorrecao;
    TInfGTVCollection infGTV;
    QDateTime dhEntrega;
    QString xNome;
    double latitude = 0;
    double longitude = 0;
    QString hashEntrega;
    QDateTime dhHashEntrega;
    TInfEntregaCollection infEntrega;
    QString nProtCE;
    QDateTime dhTentativaEntrega;
    int nTentativa = 0;
    TtpMotivo tpMotivo = TtpMotivo::tmNaoEncontrado;
    QString xJustMotivo;
    QString hashTentativaEntrega;
    QDateTime dhHashTentativaEntrega;
    QString nProtIE;
    TMDFeEvento MDFe;
    TInfRemDest Emit;   // emitente dos eventos gerados pela autoridade ("emit" é macro do Qt)
    int cUFTransito = 0;
    int cUnidFiscal = 0;
    QString xUnidFiscal;
    QDateTime dhPass;
    QString CPFFunc;
    QString xFunc;
    QString tpTransm;
    QString tpSentido;
    QString placa;
    QString chMDFe;
    QString SegCodBarras;
    TpgtoEvento pgto;
    QString nProtVincPgto;

    // A condição de uso: qualquer valor dado guarda o texto fixo.
    const QString& xCondUso() const { return m_xCondUso; }
    void SetxCondUso(const QString&) { m_xCondUso = CondicaoUsoCCeCTe(); }

private:
    QString m_xCondUso;
};

class TInfEvento {
public:
    QString Id;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString CNPJ;
    int cOrgao = 0;   // 0: os dois primeiros dígitos da chave (GetcOrgao)
    QString chCTe;
    QDateTime dhEvento;
    TDoxTipoEvento tpEvento = TDoxTipoEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString versaoEvento;
    TDetEvento detEvento;

    int GetcOrgao() const;
    // Código de seis dígitos do tipo ("-99999" para teNaoMapeado).
    QString TipoEvento() const;
    // Descrição do tipo ("" para um tipo sem descrição).
    QString DescEvento() const;
};

struct TRetInfEvento {
    QString Id;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chCTe;
    TDoxTipoEvento tpEvento = TDoxTipoEvento::teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QDateTime dhRegEvento;
    QString nProt;
    QString XML;
};

struct TInfEventoCollectionItem {
    TInfEvento InfEvento;
    TSignature signature;
    TRetInfEvento RetInfEvento;
    QString XML;
};
using TInfEventoCollection = TDoxObjectList<TInfEventoCollectionItem>;

class TEventoCTe : public TDoxXmlWriter {
public:
    qint64 idLote = 0;
    TInfEventoCollection Evento;
    QString Versao = QStringLiteral("4.00");
    TVersaoCTe VersaoDF = TVersaoCTe::ve400;
    QString Xml;
    // Posição do evento que GerarXml escreve (o primeiro, de início).
    int IndiceEvento = 0;

    // Escreve o evento IndiceEvento da lista (eventoCTe) no documento e em Xml,
    // sem quebras de linha. Dado ruim vira alerta. Sempre true.
    bool GerarXml() override;
    // Lê um eventoCTe, evento ou procEventoCTe e acrescenta um item a Evento
    // (acrescentado sempre); o resultado é o da leitura da resposta.
    bool LerXMLFromString(const QString& texto);

protected:
    std::unique_ptr<TDoxXmlWriterOptions> CreateOptions() override;

private:
    std::unique_ptr<TDoxXmlNode> GerarDetalhe(TInfEvento& evento);
    std::unique_ptr<TDoxXmlNode> GerarIEParte(const QString& id, const QString& ie, const QString& uf);
    QString DataHoraDoEstado(const QDateTime& dataHora, const QString& uf) const;
};

} // namespace cte
