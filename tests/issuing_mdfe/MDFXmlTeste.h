#pragma once
// Arquivos de MDF-e para os testes da importação: o manifesto rodoviário de
// exemplo (emitente 12.345.678/0001-95) escrito pelo próprio motor e assinado
// com o certificado de teste, com o protocolo que o teste pedir, e o arquivo
// do cancelamento ao lado.
#include "fiscal/mdfe/DoxMDFe.Classes.h"
#include "tests/fiscal_mdfe/MDFeApoioTeste.h"
#include "tests/support/AssinaturaReal.h"

#include <QFile>
#include <functional>
#include <QRegularExpression>
#include <QString>

namespace mdfe_xml_teste {

inline const QString CNPJEmitente = QStringLiteral("12345678000195");

// Protocolo do arquivo (cStat 0: sem protocolo).
struct TProtocolo {
    int cStat = 100;
    QString xMotivo = QStringLiteral("Autorizado o uso do MDF-e");
    QString nProt = QStringLiteral("935260000000001");
};

// O manifesto de exemplo com um grupo de cada e uma linha de sobra em
// reboques, chaves e averbações (3 linhas que ficam de fora).
inline void PreencheExemplo(mdfe::TMDFe& m)
{
    using namespace mdfe;
    mdfe_teste::PreencherMinimoRodo(m);
    mdfe_teste::AssinaturaFalsa(m);
    m.ide.infPercurso.New().UFPer = QStringLiteral("MG");
    for (int i = 0; i < 2; ++i) { // a mesma placa duas vezes
        auto& r = m.rodo.veicReboque.New();
        r.placa = QStringLiteral("XYZ9A87");
        r.tara = 5000;
        r.capKG = 20000;
        r.tpCar = TTipoCarroceria::tcAberta;
        r.UF = QStringLiteral("SP");
    }
    auto& s = m.seg.New();
    s.respSeg = TRspSegMDFe::rsEmitente;
    s.xSeg = QStringLiteral("SEGURADORA EXEMPLO");
    s.CNPJ = QStringLiteral("11222333000181");
    s.nApol = QStringLiteral("AP-1");
    s.aver.New().nAver = QStringLiteral("AV-1");
    s.aver.New().nAver = QStringLiteral("av-1"); // repetida (sem diferença de maiúsculas)
}

inline QString XmlDoExemplo(const TProtocolo& p, const std::function<void(mdfe::TMDFe&)>& ajuste = {})
{
    mdfe::TMDFe m;
    PreencheExemplo(m);
    if (ajuste) ajuste(m);
    if (p.cStat > 0) {
        m.procMDFe.cStat = p.cStat;
        m.procMDFe.xMotivo = p.xMotivo;
        m.procMDFe.nProt = p.nProt;
        m.procMDFe.verAplic = QStringLiteral("SVRS202601");
        m.procMDFe.digVal = QStringLiteral("YWJj");
        m.procMDFe.dhRecbto = QDateTime(QDate(2026, 1, 15), QTime(10, 31, 5), QTimeZone("America/Sao_Paulo"));
    }
    mdfe_teste::TEscritor w(m);
    // Transportadora (tpEmit 1) com uma chave de NF-e na descarga, que o
    // escritor não põe ao lado de CT-e: a linha que a importação deixa de fora.
    const QString chaveNFe = MontarChaveAcesso(
        35, QDateTime(QDate(2026, 1, 10), QTime(9, 0), QTimeZone("America/Sao_Paulo")), CNPJEmitente, 1, 77, 1, 10000077, 55);
    QString xml = w.Xml().replace(QStringLiteral("</infCTe>"),
                                  QStringLiteral("</infCTe><infNFe><chNFe>%1</chNFe></infNFe>").arg(chaveNFe));
    // O protocolo com a chave do manifesto, como a SEFAZ o devolve.
    const QString chave = QRegularExpression(QStringLiteral("Id=\"MDFe(\\d{44})\"")).match(xml).captured(1);
    xml.replace(QRegularExpression(QStringLiteral("<chMDFe\\s*/>|<chMDFe></chMDFe>")),
                QStringLiteral("<chMDFe>%1</chMDFe>").arg(chave));
    // Assinado de verdade com o certificado de teste: a importação confere a assinatura.
    return AssinaDeVerdade(xml, QStringLiteral("MDFe"), QStringLiteral("infMDFe"));
}

// A chave do Id do XML.
inline QString ChaveDoXml(const QString& xml)
{
    return QRegularExpression(QStringLiteral("Id=\"MDFe(\\d{44})\"")).match(xml).captured(1);
}

inline QString Grava(const QString& arquivo, const QString& texto)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    f.write(texto.toUtf8());
    return arquivo;
}

} // namespace mdfe_xml_teste
