#pragma once
// Escritor do XML do MDF-e (modelo 58), leiaute 3.00 e o antigo 1.00: monta a
// chave de acesso e o Id, o elemento MDFe com infMDFe, o bloco infMDFeSupl
// (QR-Code em CDATA), a assinatura a partir dos valores guardados e, para um
// manifesto autorizado, o invólucro mdfeProc com protMDFe.
//
// Cada grupo do leiaute tem o seu método; os valores passam por AddNode, que
// confere tamanho e ocorrência e junta os alertas em ListaDeAlertas: dado
// ruim nunca interrompe a geração. O escritor devolve ao modelo o Id, o cMDF,
// o cDV e a URI da assinatura.
//
// Os grupos do modal (infModal) ficam em DoxMDFe.XmlWriterModal.cpp; os dos
// documentos, seguro, produto, totais e grupos finais em
// DoxMDFe.XmlWriterDocs.cpp.
#include "fiscal/engine/DoxDFeConfiguracoes.h"
#include "fiscal/engine/DoxXmlWriter.h"
#include "fiscal/mdfe/DoxMDFe.Classes.h"

#include <QString>
#include <memory>
#include <vector>

namespace mdfe {

// Quando o elemento Signature é escrito.
enum class TModoAssinaturaXml : uint8_t {
    maSempre,              // sempre
    maNunca,               // nunca
    maSomenteAssinado,     // só com DigestValue, SignatureValue e X509Certificate preenchidos
    maSomenteNaoAssinado,  // só com os três vazios
};

class TMDFeXmlWriterOptions : public TDoxXmlWriterOptions {
public:
    bool PreencherNumeroEndereco = false;   // "5" -> "005" no nro do emitente
    bool NormatizarMunicipios = false;      // completa código/nome do município pela tabela
    TModoAssinaturaXml ModoAssinatura = TModoAssinaturaXml::maSomenteAssinado;
    QString PathArquivoMunicipios;          // pasta da tabela de municípios
    bool ValidarInscricaoEstadual = false;  // confere a IE do emitente e dos proprietários
    // Fuso das datas com deslocamento: o do estado do emitente, ou o texto
    // fixo do modo manual.
    TTimeZoneConf TimeZoneConf;
};

using TListaElementos = std::vector<std::unique_ptr<TDoxXmlNode>>;

class TMDFeXmlWriter : public TDoxXmlWriter {
public:
    // O modelo não é do escritor: precisa viver mais que ele.
    explicit TMDFeXmlWriter(TMDFe& mdfe);
    ~TMDFeXmlWriter() override;

    TMDFe& MDFe;
    QString ChaveAcesso;                       // a chave da última geração
    TVersaoMDFe VersaoDF = TVersaoMDFe::ve300;  // leiaute da geração
    // Responsável técnico: o código (CSRT) só entra no hashCSRT, nunca no XML.
    int IdCSRT = 0;
    QString CSRT;

    TMDFeXmlWriterOptions& Opcoes();

    // Monta o documento inteiro em Document() e refaz ListaDeAlertas. Como
    // nenhum chamador lê o resultado, devolve sempre false; os alertas dizem
    // o que está errado.
    bool GerarXml() override;

    // O documento em texto, sem recuo.
    QString XmlGerado() const;

    // Grupos (o elemento, ou nullptr quando o grupo fica de fora).
    std::unique_ptr<TDoxXmlNode> GerarInfMDFe();
    std::unique_ptr<TDoxXmlNode> GerarIde();
    std::unique_ptr<TDoxXmlNode> GerarEmit();
    std::unique_ptr<TDoxXmlNode> GerarEnderEmit();
    std::unique_ptr<TDoxXmlNode> GerarInfMDFeSupl();
    std::unique_ptr<TDoxXmlNode> GerarProtMDFe();

    // infModal e os modais (DoxMDFe.XmlWriterModal.cpp).
    std::unique_ptr<TDoxXmlNode> GerarInfModal();
    std::unique_ptr<TDoxXmlNode> GerarRodo();
    std::unique_ptr<TDoxXmlNode> GerarInfANTT();
    std::unique_ptr<TDoxXmlNode> GerarValePed();
    std::unique_ptr<TDoxXmlNode> GerarVeicTracao();
    TListaElementos GerarVeicReboque();
    std::unique_ptr<TDoxXmlNode> GerarProp(const Tprop& prop);
    std::unique_ptr<TDoxXmlNode> GerarInfPag(const TinfPagCollectionItem& pag);
    std::unique_ptr<TDoxXmlNode> GerarAereo();
    std::unique_ptr<TDoxXmlNode> GerarAquav();
    std::unique_ptr<TDoxXmlNode> GerarFerrov();

    // Documentos, seguro, produto, totais e finais (DoxMDFe.XmlWriterDocs.cpp).
    std::unique_ptr<TDoxXmlNode> GerarInfDoc();
    TListaElementos GerarInfUnidTransp(const TinfUnidTranspCTeCollection& lista);
    TListaElementos GerarPeri(const TPeriCTeCollection& lista);
    TListaElementos GerarSeg();
    std::unique_ptr<TDoxXmlNode> GerarProdPred();
    std::unique_ptr<TDoxXmlNode> GerarTot();
    TListaElementos GerarLacres();
    TListaElementos GerarAutXML();
    std::unique_ptr<TDoxXmlNode> GerarInfAdic();
    std::unique_ptr<TDoxXmlNode> GerarInfRespTec();

protected:
    std::unique_ptr<TDoxXmlWriterOptions> CreateOptions() override;

    // Leiaute 3.00 da geração.
    bool Leiaute300() const { return VersaoDF == TVersaoMDFe::ve300; }
    // O número da versão do documento é 3.00 ou mais.
    bool Versao300OuMais() const;
    // Data e hora com o deslocamento UTC do estado do emitente (25 caracteres).
    QString DataHoraComFuso(const QDateTime& dataHora) const;
    // Alerta de lista com mais itens que o permitido.
    void AlertaOcorrencias(const QString& id, const QString& tag, int limite);
    // Confere a chave de um documento referenciado depois do elemento.
    void ConferirChave(const QString& chave, const QString& tag, const QString& descricao);
};

} // namespace mdfe
