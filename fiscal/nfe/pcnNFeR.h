#pragma once
// Leitor do XML da NF-e/NFC-e: NFe sozinha, nfeProc ou procNFe (com o
// protocolo). Copia para o modelo o que o documento traz, sem as regras e
// conferências do escritor. Cada lista do modelo é esvaziada antes de ser
// preenchida, então ler o mesmo texto duas vezes não duplica itens.
//
// Lança EDoxXmlException quando falta a estrutura obrigatória (infNFe, Id,
// versao, tpAmb do protocolo) ou um valor não converte.
//
// Os grupos de impostos do item, os de detalhe do produto e os da reforma
// tributária ficam em arquivos próprios (pcnNFeRImposto, pcnNFeRTributos,
// pcnNFeRProduto e pcnNFeRReforma), chamados pelos métodos virtuais abaixo.
#include "fiscal/engine/DoxXmlReader.h"
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/nfe/pcnNFe.h"

#include <QString>

class TNFeXmlReader : public TDoxXmlReader {
public:
    // O modelo não é do leitor.
    explicit TNFeXmlReader(TNFe* nfe);
    ~TNFeXmlReader() override;

    TNFe* NFe = nullptr;
    // Destino do protocolo (protNFe) de um nfeProc: o do próprio modelo
    // (NFe->procNFe), salvo se o chamador apontar outro; nulo = não lê.
    TProcDFe* procNFe = nullptr;

    // Lê Arquivo em NFe; true quando termina (falhas lançam).
    bool LerXml() override;

    // Grupos (nó nulo = grupo ausente: não faz nada, salvo onde dito).
    void LerProtNFe(const TDoxXmlNode* node);
    void LerInfNFe(const TDoxXmlNode* node);
    void LerInfNFeSupl(const TDoxXmlNode* node);
    void LerInfPAA(const TDoxXmlNode* node);
    void LerIde(const TDoxXmlNode* node);
    void LerNFref(const TDoxXmlNode* node);
    void LerEmit(const TDoxXmlNode* node);
    void LerEnderEmit(const TDoxXmlNode* node);
    void LerAvulsa(const TDoxXmlNode* node);
    void LerDest(const TDoxXmlNode* node);
    void LerEnderDest(const TDoxXmlNode* node);
    void LerRetirada(const TDoxXmlNode* node);
    void LerEntrega(const TDoxXmlNode* node);
    void LerDet(const TDoxXmlNode* node);
    void LerDetProd(TDetCollectionItem* item, const TDoxXmlNode* node);
    void LerTotal(const TDoxXmlNode* node);
    void LerTransp(const TDoxXmlNode* node);
    void LerTranspVol(const TDoxXmlNode* node);
    void LerCobrPag(const TDoxXmlNode* infNFe);
    void LerInfIntermed(const TDoxXmlNode* node);
    void LerInfAdic(const TDoxXmlNode* node);
    void LerExporta(const TDoxXmlNode* node);
    void LerCompra(const TDoxXmlNode* node);
    void LerCana(const TDoxXmlNode* node);
    void LerInfRespTec(const TDoxXmlNode* node);
    void LerAgropecuario(const TDoxXmlNode* node);

protected:
    // -----------------------------------------------------------------------
    // Grupos do item, do produto e da reforma (nó nulo: nada a ler).

    // Grupo imposto do item e obsItem.
    virtual void LerDetImposto(TDetCollectionItem& item, const TDoxXmlNode* node);
    virtual void LerDetObsItem(TDetCollectionItem& item, const TDoxXmlNode* node);
    virtual void LerDFeReferenciado(const TDoxXmlNode* node, TDFeReferenciado& referenciado);
    // Grupos de detalhe do produto: chamados uma vez para cada elemento DI,
    // detExport, rastro, med e arma (na ordem do documento; o gancho cria o
    // item da lista) e com o primeiro veicProd e comb (quando existem).
    virtual void LerDetProdDI(TProd& prod, const TDoxXmlNode* node);
    virtual void LerDetProddetExport(TProd& prod, const TDoxXmlNode* node);
    virtual void LerDetProdRastro(TProd& prod, const TDoxXmlNode* node);
    virtual void LerDetProdVeicProd(TProd& prod, const TDoxXmlNode* node);
    virtual void LerDetProdMed(TProd& prod, const TDoxXmlNode* node);
    virtual void LerDetProdArma(TProd& prod, const TDoxXmlNode* node);
    virtual void LerDetProdComb(TProd& prod, const TDoxXmlNode* node);
    // Reforma tributária: fim de ide e totais.
    virtual void LergCompraGov(const TDoxXmlNode* node, TgCompraGov& gCompraGov);
    virtual void LergPagAntecipado(const TDoxXmlNode* node, TgPagAntecipado& gPagAntecipado);
    virtual void LerISTot(const TDoxXmlNode* node, TISTot& ISTot);
    virtual void LerIBSCBSTot(const TDoxXmlNode* node, TIBSCBSTot& IBSCBSTot);

    // --- grupo imposto e ICMS (pcnNFeRImposto.cpp)
public:
    // Um grupo do ICMS (ICMS00, ICMSSN102...) filho do nó ICMS para o modelo;
    // sem o nó ou sem o grupo não faz nada. Os 64 campos do ICMS são trocados.
    void LerDetImpostoICMS(const TDoxXmlNode* icms, const QString& grupo, TImposto& imposto);
protected:
    // --- fim: Imposto

    // --- IPI, II, ISSQN, PIS, COFINS, ICMSUFDest, impostoDevol, gCred, obsItem (pcnNFeRTributos.cpp)
    // Grupos de imposto do item além do ICMS, chamados pela leitura do grupo
    // imposto com o filho de mesmo nome; nó nulo: não fazem nada.
public:
    void LerDetImpostoIPI(TIPI& IPI, const TDoxXmlNode* node);
    void LerDetImpostoII(TII& II, const TDoxXmlNode* node);
    void LerDetImpostoPIS(TPIS& PIS, const TDoxXmlNode* node);
    void LerDetImpostoPISST(TPISST& PISST, const TDoxXmlNode* node);
    void LerDetImpostoCOFINS(TCOFINS& COFINS, const TDoxXmlNode* node);
    void LerDetImpostoCOFINSST(TCOFINSST& COFINSST, const TDoxXmlNode* node);
    void LerDetImpostoISSQN(TISSQN& ISSQN, const TDoxXmlNode* node);
    void LerDetImpostoICMSUFDest(TICMSUFDest& ICMSUFDest, const TDoxXmlNode* node);
protected:
    // --- fim: Tributos

    // --- detalhes do produto (pcnNFeRProduto.cpp)
    // --- fim: Produto

    // --- reforma tributária (pcnNFeRReforma.cpp)
public:
    // Grupos IBSCBS e IS do item (filhos de imposto). Nó nulo: nada muda.
    void LerIBSCBS(const TDoxXmlNode* node, TIBSCBS& IBSCBS);
    void LerIS(const TDoxXmlNode* node, TgIS& IS);
    void LergIBSCBSMono(const TDoxXmlNode* node, TgIBSCBSMono& mono);

protected:
    void LergIBSCBS(const TDoxXmlNode* node, TgIBSCBS& g);
    // gDif, gDevTrib e gRed de gIBSUF, gIBSMun e gCBS.
    void LerDifDevTribRed(const TDoxXmlNode* pai, TgDif& dif, TgDevTrib& dev, TgRed& red);
    void LergEstornoCred(const TDoxXmlNode* node, TgEstornoCred& g);
    void LergIBSCBSCredPres(const TDoxXmlNode* node, TgIBSCBSCredPres& g);
    // --- fim: Reforma

    // -----------------------------------------------------------------------
    // Leitura dos filhos (pelo nome exato; ausente = vazio, 0 ou data nula).
    static const TDoxXmlNode* Filho(const TDoxXmlNode* node, const QString& nome);
    QString Texto(const TDoxXmlNode* node, const QString& nome) const;
    int Inteiro(const TDoxXmlNode* node, const QString& nome) const;
    double Decimal(const TDoxXmlNode* node, const QString& nome, TTipoCampoXml tipo) const;
    // Decimal guardado em ponto fixo (4 casas) sem passar por double.
    Currency Moeda(const TDoxXmlNode* node, const QString& nome, TTipoCampoXml tipo) const;
    QDate Data(const TDoxXmlNode* node, const QString& nome) const;
    // Data e hora como escritas: deslocamento, "Z" e frações ignorados.
    QDateTime DataHora(const TDoxXmlNode* node, const QString& nome) const;
    double VersaoLida() const;

private:
    void LerLocal(const TDoxXmlNode* node, TLocal& local);
    void LerEndereco(const TDoxXmlNode* node, TEndereco& endereco);
};

// Entidades de caractere (numéricas e nomeadas do HTML, "&amp;", "&aacute;",
// "&#233;") trocadas pelos caracteres; o resto do texto fica como está.
QString DecodificarEntidadesHtml(const QString& texto);
