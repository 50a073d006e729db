#pragma once
// Dados de um evento do MDF-e (cancelamento, encerramento, inclusão de
// condutor ou de documentos, pagamento da operação, confirmação e alteração
// do pagamento do serviço) e o resultado que a autorizadora devolve para ele.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/mdfe/DoxMDFe.Classes.h"
#include "platform/DoxObjectList.h"

#include <QDateTime>
#include <QString>

namespace mdfe {

class TInfViagens {
public:
    int qtdViagens = 0;
    int nroViagem = 0;
};

class TInfDocCollectionItem {
public:
    int cMunDescarga = 0;
    QString xMunDescarga;
    QString chNFe;
};
using TInfDocCollection = TDoxObjectList<TInfDocCollectionItem>;

// Detalhe de qualquer tipo de evento (cada tipo usa só alguns campos).
class TDetEvento {
public:
    QString descEvento;  // lido de volta; o escritor usa DescEvento do evento
    QString nProt;
    QDate dtEnc;
    int cUF = 0;
    int cMun = 0;
    QString xJust;
    QString xNome;
    QString CPF;
    int cMunCarrega = 0;
    QString xMunCarrega;
    TInfDocCollection infDoc;
    TInfViagens infViagens;
    TinfPagCollection infPag;
    TIndicador indEncPorTerceiro = TIndicador::tiNao;
};

class TInfEvento {
public:
    QString Id;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString CNPJCPF;
    int cOrgaoGuardado = 0;  // 0: o código vem da chave
    QString chMDFe;
    QDateTime dhEvento;
    TDoxTipoEvento tpEvento = TDoxTipoEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString VersaoEvento;
    TDetEvento detEvento;

    // O código guardado, ou os dois primeiros dígitos da chave (0 quando não
    // são número).
    int cOrgao() const;
    void SetcOrgao(int valor) { cOrgaoGuardado = valor; }
    // Código de seis dígitos do tipo ("110111").
    QString TipoEvento() const;
    // Descrição do tipo ("Cancelamento"); "" para tipos sem descrição.
    QString DescEvento() const;
};

// Descrição de um tipo de evento, como a autorizadora a espera no detalhe.
QString DescricaoEventoMDFe(TDoxTipoEvento tipo);
// Elemento do grupo de detalhe do tipo ("evCancMDFe"); "" sem grupo.
QString GrupoDetEvento(TDoxTipoEvento tipo);
// Schema do grupo de detalhe do tipo; schErro sem grupo.
TSchemaMDFe SchemaDetEvento(TDoxTipoEvento tipo);

// Resultado de um evento devolvido pela autorizadora.
class TRetInfEvento {
public:
    QString Id;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chMDFe;
    TDoxTipoEvento tpEvento = TDoxTipoEvento::teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QDateTime dhRegEvento;
    QString nProt;
    QString XML;           // o infEvento da resposta (depois, o evento processado)
    QString ArquivoSalvo;  // caminho do evento processado salvo
};

// Copia os dados de um pagamento (sem indAltoDesemp, que não vai nos eventos).
void CopiarPagamentoEvento(const TinfPagCollectionItem& origem, TinfPagCollectionItem& destino);

} // namespace mdfe
