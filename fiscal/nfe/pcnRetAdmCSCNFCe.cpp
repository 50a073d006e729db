/*
 * Parses the text in XmlRetorno as XML and copies the root's fields into the object, then adds one
 * dadosCsc item for each child group of that name. Callers fill XmlRetorno first, and an exception
 * during the read turns into a false return.
 */
#include "fiscal/nfe/pcnRetAdmCSCNFCe.h"

#include "fiscal/nfe/pcnLeituraNFe.h"

using namespace DoxNFeLeitura;

bool TRetAdmCSCNFCe::LerXml()
{
    if (XmlRetorno.isEmpty()) return false;
    try {
        TDoxXmlDocument documento;
        documento.LoadFromXml(XmlRetorno);
        const TDoxXmlNode* raiz = documento.Root();
        if (!raiz) return true;
        versao = Atributo(raiz, QStringLiteral("versao"));
        tpAmb = StrToTipoAmbiente(Texto(raiz, QStringLiteral("tpAmb")));
        bool ok = false;
        indOp = StrToindOp(ok, Texto(raiz, QStringLiteral("indOp")));
        // A failed conversion falls back to indOp1, the same value the field starts with.
        if (!ok) indOp = TindOp::indOp1;
        cStat = Inteiro(raiz, QStringLiteral("cStat"));
        xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
        dadosCsc.Clear();
        for (const TDoxXmlNode* dados : Filhos(raiz, QStringLiteral("dadosCsc"))) {
            auto& item = dadosCsc.New();
            item.idCsc = Inteiro(dados, QStringLiteral("idCsc"));
            item.codigoCsc = Texto(dados, QStringLiteral("codigoCsc"));
        }
        return true;
    } catch (...) {
        return false;
    }
}
