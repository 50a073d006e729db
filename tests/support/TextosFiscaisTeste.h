#pragma once
// Textos como chegam de um editor de texto, de uma página ou de um leitor de
// código de barras, e o que cada um vira no documento fiscal: a forma simples
// (o documento valida pelo schema oficial) ou a recusa, com um alerta que
// diz o campo e o caractere. A mesma tabela passa pelos três escritores
// (NF-e, CT-e e MDF-e).
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

struct TTextoFiscalCaso {
    const char* nome;
    QString entrada;
    QString esperado;     // o texto no documento (quando não é recusado)
    char32_t recusado;    // o caractere que fica fora do padrão (0: nenhum)
};

inline std::vector<TTextoFiscalCaso> TextosFiscaisDeFora()
{
    const auto com = [](const char16_t* antes, QChar c, const char16_t* depois) {
        return QString::fromUtf16(antes) + c + QString::fromUtf16(depois);
    };
    return {
        {"aspas curvas", QString::fromUtf16(u"Camisa \u201CPolo\u201D \u2018GG\u2019"), QStringLiteral("Camisa \"Polo\" 'GG'"), 0},
        {"travessões", QString::fromUtf16(u"Kit 1\u20132 \u2014 novo"), QStringLiteral("Kit 1-2 - novo"), 0},
        {"marca e reticências", QString::fromUtf16(u"Produto\u2122 etc\u2026"), QStringLiteral("ProdutoTM etc..."), 0},
        {"euro", QString::fromUtf16(u"Valor 5\u20AC"), QStringLiteral("Valor 5EUR"), 0},
        {"marca de ordem de bytes", QString::fromUtf16(u"\uFEFFAgua mineral"), QStringLiteral("Agua mineral"), 0},
        {"separador de grupo do leitor", QString::fromUtf16(u"Leite\u001D 1L"), QStringLiteral("Leite 1L"), 0},
        {"caractere nulo e U+0001", com(u"Arroz", QChar(0), u"\u0001 5kg"), QStringLiteral("Arroz 5kg"), 0},
        {"espaço sem quebra", QString::fromUtf16(u"Cafe\u00A0500g"), QStringLiteral("Cafe 500g"), 0},
        {"tabulação", QString::fromUtf16(u"Feijao\t1kg"), QStringLiteral("Feijao 1kg"), 0},
        {"metade de par substituto", com(u"Pao ", QChar(0xD800), u"doce"), QStringLiteral("Pao doce"), 0},
        {"U+FFFF", com(u"Suco ", QChar(0xFFFF), u"uva"), QStringLiteral("Suco uva"), 0},
        {"emoji", QString::fromUtf16(u"Bolo \U0001F382 festa"), QString(), 0x1F382},
        {"ideograma", QString::fromUtf16(u"Cha \u4E2D verde"), QString(), 0x4E2D},
    };
}

// O código do caractere como o alerta o mostra ("U+1F382").
inline QString CodigoDoCaractere(char32_t c)
{
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

// Confere um caso: documento assinado (xml) e a falha da validação ("" quando
// validou). O texto vai no elemento `tag`.
inline void ConfereTextoFiscal(const TTextoFiscalCaso& caso, const QString& xml, const QString& falha,
                               const QString& tag)
{
    SCOPED_TRACE(caso.nome);
    if (caso.recusado == 0) {
        EXPECT_EQ(falha, QString()) << falha.toStdString();
        const QString elemento = QLatin1Char('<') + tag + QLatin1Char('>') + caso.esperado + QStringLiteral("</") + tag;
        EXPECT_TRUE(xml.contains(elemento)) << elemento.toStdString();
        return;
    }
    // recusado: o alerta diz o campo e o caractere
    EXPECT_TRUE(falha.contains(tag)) << falha.toStdString();
    EXPECT_TRUE(falha.contains(CodigoDoCaractere(caso.recusado))) << falha.toStdString();
    EXPECT_TRUE(falha.contains(QStringLiteral("Caractere não permitido"))) << falha.toStdString();
}

// Modo (as permissões do dono, do grupo e dos outros) de um arquivo ou pasta.
inline unsigned ModoDoArquivo(const QString& caminho)
{
    struct stat st {};
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0) return 0xFFFF;
    return unsigned(st.st_mode & 07777);
}

// Cada arquivo abaixo de `raiz` é 0600 e cada pasta abaixo dela, 0700; devolve
// quantos arquivos há.
inline int ConfereSoDoDono(const QString& raiz)
{
    int arquivos = 0;
    QDirIterator it(raiz, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        const bool pasta = QFileInfo(caminho).isDir();
        EXPECT_EQ(ModoDoArquivo(caminho), pasta ? 0700u : 0600u) << caminho.toStdString();
        if (!pasta) ++arquivos;
    }
    return arquivos;
}
